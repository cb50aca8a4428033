new Chart(document.getElementById('sensor-range'), {
    type: 'bar',
    data: {
    labels: [{{labels}}],
    datasets: [{
        label: 'Sensor Range',
        data: [{{data}}],
        backgroundColor: [
{{fills}}
            ],
        borderColor: [
{{borders}}
            ],
        borderWidth: 1
        }]
    },
    options: {
        scales: {
            yAxes: [{
                ticks: {
                    beginAtZero: true
                }
            }]
        }
    }
});
