#include "diagnostics/ReportAssets.h"

#include "diagnostics/HtmlText.h"
#include "diagnostics/ReportTemplate.h"

namespace ReportAssets
{
const Asset materializeCss{"https://cdnjs.cloudflare.com/ajax/libs/materialize/1.0.0/css/materialize.min.css",
                           "sha384-5KZdSYqynSzIjQGS2M1O3HW6HVDBjfNx0v5Y2eQuE3vvQ9NTiiPK9/GWc0yYCrgw", "materialize-css",
                           "dist/css/materialize.min.css"};

const Asset materializeJs{"https://cdnjs.cloudflare.com/ajax/libs/materialize/1.0.0/js/materialize.min.js",
                          "sha384-ZOED+d9HxogEQwD+jFvux96iGQR9TxfJO+mPF2ZS0TuKH6eWrmvPsDpO6I0OWdiX", "materialize-css",
                          "dist/js/materialize.min.js"};

const Asset chartJs{"https://cdnjs.cloudflare.com/ajax/libs/Chart.js/2.8.0/Chart.min.js",
                    "sha384-QzN1ywg2QLsf72ZkgRHgjkB/cfI4Dqjg6RJYQUqH6Wm8qp/MvmEYn+2NBsLnhLkr", "chart.js",
                    "dist/Chart.min.js"};

const std::array<const Asset*, 3>& all()
{
    static const std::array<const Asset*, 3> assets{&materializeCss, &materializeJs, &chartJs};
    return assets;
}

juce::String scriptTag (const Asset& asset)
{
    return juce::String ("<script src=\"") + asset.url + "\" integrity=\"" + asset.integrity +
           "\" crossorigin=\"anonymous\"></script>";
}

juce::String stylesheetTag (const Asset& asset)
{
    return juce::String ("<link rel=\"stylesheet\" href=\"") + asset.url + "\" integrity=\"" + asset.integrity +
           "\" crossorigin=\"anonymous\">";
}
juce::String pageHead (const juce::String& title)
{
    return ReportTemplate::fill (ReportTemplate::load ("report-head.html"),
                                 {{"title", title},
                                  {"materializeCss", stylesheetTag (materializeCss)},
                                  {"materializeJs", scriptTag (materializeJs)},
                                  {"chartJs", scriptTag (chartJs)}});
}

juce::String pageFoot (const juce::String& charts)
{
    return ReportTemplate::fill (ReportTemplate::load ("report-foot.html"), {{"charts", charts}});
}

juce::String detailLine (const juce::String& label, const juce::String& value)
{
    return ReportTemplate::fill (ReportTemplate::load ("report-detail.html"), {{"label", label}, {"value", value}}) +
           "\n";
}

juce::String gloveHardwareCard (const GloveReportDetails& glove, const juce::String& furtherDetails)
{
    juce::String details;
    const auto& info = glove.info;

    if (info.isComplete())
    {
        const std::pair<const char*, const juce::String*> lines[] = {{"Name", &info.name},
                                                                     {"Firmware", &info.firmware},
                                                                     {"Hardware", &info.hardware},
                                                                     {"Bootloader", &info.bootloader},
                                                                     {"WiFi Firmware", &info.wifiFirmware},
                                                                     {"Quellar Firmware", &info.gloveFirmware}};

        for (const auto& line : lines)
            details << detailLine (line.first, HtmlText::escape (*line.second));
    }

    return ReportTemplate::fill (ReportTemplate::load ("report-glove-hardware.html"),
                                 {{"hand", glove.handText()},
                                  {"serialNumber", HtmlText::escape (glove.serialNumber)},
                                  {"details", details + furtherDetails}});
}

juce::String lineChartStart (const juce::String& labels, const juce::String& datasets)
{
    return ReportTemplate::fill (ReportTemplate::load ("line-chart-start.js"),
                                 {{"labels", labels}, {"datasets", datasets}});
}
} // namespace ReportAssets
