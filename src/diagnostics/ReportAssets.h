#pragma once

#include "diagnostics/GloveIdentity.h"

#include <juce_core/juce_core.h>

#include <array>

/** The scripts and stylesheets the report pages load from public servers. Each
    static file carries its SRI hash (sha384 of the same version's file in the
    npm registry's package), so a browser refuses a file that was changed on the
    server instead of running it in the user's report. Also the parts every
    report page shares: its head and foot, the glove's card, a line chart's opening. */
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

/** One "<b>label:</b> value<br>" line of a report card, with its line break. The
    value goes in as given: escape text first. */
juce::String detailLine (const juce::String& label, const juce::String& value);

/** The "Glove Hardware" card of a report page: the hand, the serial number, what the
    board told of itself when all of it is known, then the further lines given (as
    given). The glove's texts are escaped. */
juce::String gloveHardwareCard (const GloveReportDetails& glove, const juce::String& furtherDetails);

/** The opening of a line chart's settings: its type, labels and data sets (each as
    given), and the start of its shown time axis. */
juce::String lineChartStart (const juce::String& labels, const juce::String& datasets);
} // namespace ReportAssets
