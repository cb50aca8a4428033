/*
 * Builds the shared pieces of a report page by filling embedded templates. Filling escapes
 * nothing, so gloveHardwareCard escapes the serial number and the board's texts before they go in,
 * while titles, labels and further details must arrive ready for HTML.
 */
#include "diagnostics/ReportAssets.h"

#include "diagnostics/HtmlText.h"
#include "diagnostics/ReportTemplate.h"

namespace ReportAssets
{
juce::String pageHead (const juce::String& title)
{
    return ReportTemplate::fill (ReportTemplate::load ("report-head.html"), {{"title", title}});
}

juce::String pageFoot()
{
    return ReportTemplate::load ("report-foot.html");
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

    // An incomplete info leaves out all of these lines, not just the missing ones; the hand and
    // the serial number are still shown.
    if (info.isComplete())
    {
        // The table holds pointers into info, so the strings are not copied before they are
        // escaped.
        const std::pair<const char*, const juce::String*> lines[] = {{"Name", &info.name},
                                                                     {"Firmware", &info.firmware},
                                                                     {"Hardware", &info.hardware},
                                                                     {"Bootloader", &info.bootloader},
                                                                     {"WiFi Firmware", &info.wifiFirmware},
                                                                     {"Quellar Firmware", &info.gloveFirmware}};

        for (const auto& line : lines)
            details << detailLine (line.first, HtmlText::escape (*line.second));
    }

    // furtherDetails follows the board's lines without escaping, so a caller can pass lines
    // already built with detailLine.
    return ReportTemplate::fill (ReportTemplate::load ("report-glove-hardware.html"),
                                 {{"hand", glove.handText()},
                                  {"serialNumber", HtmlText::escape (glove.serialNumber)},
                                  {"details", details + furtherDetails}});
}

} // namespace ReportAssets
