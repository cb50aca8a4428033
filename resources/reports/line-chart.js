new Chart(document.getElementById("{{canvasId}}"), {
{{lineChartStart}}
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
