new Chart(document.getElementById("connection-data"), {
{{lineChartStart}}
                ticks: {
                    maxTicksLimit: 20
                },
                scaleLabel: {
                    display: true,
                    labelString: 'Time (seconds)'
                }
            }],
            yAxes: [{
                ticks: {
                    beginAtZero: true
                },
                scaleLabel: {
                    display: true,
                    labelString: 'Packets Per Second'
                }
            }]
        },
        title: {
            display: true,
            text: 'Packet Rate',
            fontSize: 24,
        },
        legend: {
            display: true
        }
    }
});
