new Chart(document.getElementById("line-chart-{{index}}"), {
    type: 'line',
    data: {
        labels: [{{labels}}],
        datasets: [{
            data: [{{data}}],
            fill: false,
            borderColor: "rgb(37, 205, 189)",
            lineTension: 0.1
        }]
    },
    options: {
        scales: {
            xAxes: [{
                display: false,
                scaleLabel: {
                    display: true,
                    labelString: 'Time'
                },
                ticks: {
                    maxTicksLimit: 10
                }
            }],
            yAxes: [{
                display: true,
                scaleLabel: {
                    display: true,
                    labelString: 'Sensor Value'
                }
            }]
        },
        title: {
            display: true,
            text: '{{title}}',
            fontSize: 24,
        }
    }
});
