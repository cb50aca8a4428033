new Chart(document.getElementById("{{canvasId}}"), {
    type: 'line',
    data: {
        labels: [{{labels}}],
        datasets: [{{datasets}}]
    },
    options: {
        scales: {
            xAxes: [{
                display: true,
                scaleLabel: {
                    display: true,
                    labelString: 'Time (Minutes)'
                },
                ticks: {
                    maxTicksLimit: 10
                }
            }],
            yAxes: [{
                display: true,
                scaleLabel: {
                    display: true,
                    labelString: '{{yLabel}}'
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
