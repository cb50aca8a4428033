{
            label: "{{name}}",
            data: [{{data}}],
            borderColor: "rgb({{rgb}})",
            backgroundColor: "rgb({{rgb}})",
            fill: false,
            lineTension: 0.1
}
