    type: 'line',
    data: {
        labels: [{{labels}}],
        datasets: [{{datasets}}]
    },
    options: {
        scales: {
            xAxes: [{
                display: true,
