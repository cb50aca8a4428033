{
            data: [{{data}}],
            fill: false,
            borderColor: "rgb({{rgb}})",
            lineTension: 0.1
        }
