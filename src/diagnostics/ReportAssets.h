#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The scripts and stylesheets the report pages load from public servers. Each
    static file carries its SRI hash (sha384 of the same version's file in the
    npm registry's package), so a browser refuses a file that was changed on the
    server instead of running it in the user's report. */
namespace ReportAssets
{
struct Asset
{
    const char* url;
    const char* integrity;
    /** Where the same file lies in its npm package, to recompute the hash. */
    const char* packageName;
    const char* pathInPackage;
};

extern const Asset materializeCss;
extern const Asset materializeJs;
extern const Asset chartJs;

/** Every asset above. */
const std::array<const Asset*, 3>& all();

/** <script src="..." integrity="..." crossorigin="anonymous"></script> */
juce::String scriptTag (const Asset& asset);

/** <link rel="stylesheet" href="..." integrity="..." crossorigin="anonymous"> */
juce::String stylesheetTag (const Asset& asset);
/** The start of a report page up to its container: the head with the title "Orbek | " +
    title, the stylesheets and scripts above, and the opening of the body. */
juce::String pageHead (const juce::String& title);

/** The end of a report page from the close of its container: the script that draws
    its charts (the charts' code as given), and the close of the body. */
juce::String pageFoot (const juce::String& charts);

/** The "Glove Hardware" card of a report page: the hand, the serial number, then the
    detail lines. Values go in as given: escape text first. */
juce::String gloveHardwareCard (const juce::String& hand, const juce::String& serialNumber,
                                const juce::String& details);

/** The opening of a line chart's settings: its type, labels and data sets (each as
    given), and the start of its shown time axis. */
juce::String lineChartStart (const juce::String& labels, const juce::String& datasets);
} // namespace ReportAssets
