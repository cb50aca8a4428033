/*
 * Builds the HTML page with the results of a glove's hardware check, closes it with a digest of
 * its own text and saves it where the user chooses. createPage has the write functions each append
 * one fragment, fills the page template with them and adds the digest as a last comment line. save
 * then changes only the line ends, and isUnchanged reverses that before it computes the digest
 * again. Changes to how the page is put together or stored must therefore keep these three in
 * step.
 */
#include "diagnostics/HealthCheckReport.h"

#include "core/DialogService.h"
#include "diagnostics/ConnectionAnalyser.h"
#include "diagnostics/HtmlText.h"
#include "diagnostics/ReportAssets.h"
#include "diagnostics/ReportChart.h"
#include "diagnostics/ReportFile.h"
#include "diagnostics/ReportTemplate.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cmath>

namespace HealthCheckReport
{
// The position is the sensor's index in sensorRanges and sensorSamples, so reordering the names
// would label the charts with the wrong finger.
const char* const flexSensorNames[HealthCheckResults::numFlexSensors] = {
    "Little",           "Ring (Distal)", "Ring (Proximal)", "Middle (Distal)", "Middle (Proximal)", "Index (Distal)",
    "Index (Proximal)", "Thumb"};

namespace
{
/** The connection chart covers the last minute of one-second samples. */
constexpr int connectionSeconds = 60;

juce::String batteryLevelText (float level)
{
    // A level that is NaN or infinite has no meaningful percentage. Other levels are fractions of
    // one and are not clamped: 0.875 gives "87.5%" and 1.2 gives "120.0%".
    if (!std::isfinite (level))
        return "Unknown";

    return juce::String ((double) level * 100.0, 1) + "%";
}

juce::String ledCircles (const std::vector<juce::Colour>& colours)
{
    const auto circle = ReportTemplate::load ("health-check-led.html");
    juce::String html;

    // Without alpha the colour comes out as six hex digits, for example 25CDBD for (37, 205, 189).
    // An empty list gives an empty text.
    for (const auto& colour : colours)
        html << ReportTemplate::fill (circle, {{"hex", colour.toDisplayString (false)}}) << "\n";

    return html;
}

/** A tick in a circle when the part answered, a cross when it did not: drawn in the page. */
juce::String resultIcon (bool detected, const juce::String& what)
{
    // The shape is markup and goes into the template as it is. The same holds for the text, which
    // is not escaped here, so callers should pass fixed words.
    return ReportTemplate::fill (
        ReportTemplate::load ("health-check-result.html"),
        {{"colour", detected ? "green" : "red"},
         {"shape", detected ? "<circle cx=\"12\" cy=\"12\" r=\"10\"/><path d=\"M7 12.5 L10.5 16 "
                              "L17 8.5\"/>"
                            : "<path d=\"M6 6 L18 18 M18 6 L6 18\"/>"},
         {"text", what + (detected ? " Detected" : " Not Detected")}});
}

// Elements count from the oldest, so the last 60 run from size() - 60 to size() - 1, the newest.
// The values come out oldest first, matching the seconds 0 to 59 on the chart's axis.
std::vector<double> lastMinuteOf (const StatisticHistory& ring)
{
    std::vector<double> values;

    for (int j = 0; j < connectionSeconds; ++j)
        values.push_back (ring.get (StatisticHistory::size() - connectionSeconds + j));

    return values;
}
} // namespace

//==============================================================================
void writeLedResults (juce::String& html, const HealthCheckResults& results)
{
    html << ReportTemplate::fill (
                ReportTemplate::load ("health-check-led-results.html"),
                {{"expected", ledCircles (results.ledExpected)}, {"observed", ledCircles (results.ledObserved)}})
         << "\n";
}

void writeButtonAndMotorResults (juce::String& html, const HealthCheckResults& results)
{
    html << ReportTemplate::fill (ReportTemplate::load ("health-check-button-motor.html"),
                                  {{"button", resultIcon (results.buttonDetected, "Button Press")},
                                   {"motor", resultIcon (results.motorDetected, "Vibration Motor")}})
         << "\n";
}

void writeSensorRangeChart (juce::String& html, const HealthCheckResults& results)
{
    std::vector<ReportChart::Bar> bars;

    for (int i = 0; i < HealthCheckResults::numFlexSensors; ++i)
        bars.push_back ({flexSensorNames[i], results.sensorRanges[(size_t) i]});

    ReportChart::Options options;
    options.title = "Sensor Range";
    options.height = 200;
    options.valuesFromZero = true;
    const juce::Colour pink (234, 41, 154);
    html << ReportChart::barChart ("sensor-range", options, bars, pink.withAlpha (0.7f), pink) << "\n";
}

void writeSensorLineChart (juce::String& html, const HealthCheckResults& results, int sensor)
{
    // An index outside the sensors writes no chart and leaves html as it was.
    if (!juce::isPositiveAndBelow (sensor, HealthCheckResults::numFlexSensors))
        return;

    const auto& samples = results.sensorSamples[(size_t) sensor];
    ReportChart::Series series{"Sensor Value", {}, {}, juce::Colour (37, 205, 189)};

    // 50 samples a second.
    for (size_t k = 0; k < samples.size(); ++k)
    {
        // The cast comes before the division: sample 75 lies at 1.5 seconds, while whole-number
        // division would put samples 50 to 99 all at 1.
        series.xs.push_back ((double) k / 50.0);
        series.ys.push_back (samples[k]);
    }

    ReportChart::Options options;
    options.title = flexSensorNames[sensor];
    options.xLabel = "Time (seconds)";
    options.yLabel = "Sensor Value";
    options.height = 200;
    // The sensor index makes the chart's id distinct, as all sensor charts share one page.
    html << ReportChart::lineChart ("line-chart-" + juce::String (sensor), options, {series}) << "\n";
}

void writeConnectionChart (juce::String& html, ConnectionAnalyser* analyser, const Colours& colours)
{
    const juce::Colour palette[] = {juce::Colour (0xffffa500), colours.teal, colours.pink};
    std::vector<ReportChart::Series> series;

    std::vector<double> seconds;

    for (int j = 0; j < connectionSeconds; ++j)
        seconds.push_back (j);

    const auto addSeries = [&] (const juce::String& name, const StatisticHistory& ring) {
        // The colour is picked from the number of series already present: the overall rate gets
        // orange, the first stream teal, the second pink, and the third orange again. Every series
        // shares the same seconds, so lastMinuteOf must return as many values as there are
        // seconds.
        series.push_back ({name, seconds, lastMinuteOf (ring), palette[series.size() % 3]});
    };

    if (analyser != nullptr)
    {
        addSeries ("Overall Rate", analyser->getTotalBuffer (ConnectionAnalyser::packetRate));

        for (int i = 0; i < analyser->getNumStreams(); ++i)
            if (auto stream = analyser->getStream (i))
                addSeries (stream->getName(), stream->getBuffer (ConnectionAnalyser::packetRate));
    }
    else
    {
        // Without an analyser a fresh history stands in, so the page still has its connection
        // chart with one series.
        addSeries ("Overall Rate", StatisticHistory());
    }

    ReportChart::Options options;
    options.title = "Packet Rate";
    options.xLabel = "Time (seconds)";
    options.yLabel = "Packets Per Second";
    options.valuesFromZero = true;
    options.legend = true;
    options.maxXTicks = 20;
    html << ReportChart::lineChart ("connection-data", options, series) << "\n";
}

//==============================================================================
juce::String createPage (const HealthCheckResults& results, const Glove& glove, const Colours& colours, juce::Time now)
{
    const auto escape = HtmlText::escape;

    juce::String led, buttonAndMotor, rangeChart, lineCharts, connectionChart;
    // Each fragment is collected in its own text, because the template has a separate place for
    // each and decides their order on the page.
    writeLedResults (led, results);
    writeButtonAndMotorResults (buttonAndMotor, results);
    writeSensorRangeChart (rangeChart, results);

    for (int i = 0; i < HealthCheckResults::numFlexSensors; ++i)
        writeSensorLineChart (lineCharts, results, i);

    writeConnectionChart (connectionChart, glove.analyser, colours);

    // The tester's name is free text and is escaped, as are the version and the system name; the
    // chart and result fragments are markup already. An empty name is shown as "Not Disclosed".
    const auto page = ReportTemplate::fill (
        ReportTemplate::load ("health-check-report.html"),
        {{"head", ReportAssets::pageHead ("Glove Health Check Results")},
         {"date", ReportFile::formatClockText (now)},
         {"tester", results.testerName.isEmpty() ? juce::String ("Not Disclosed") : escape (results.testerName)},
         {"version", escape (ReportFile::applicationVersion())},
         {"operatingSystem", escape (juce::SystemStats::getOperatingSystemName())},
         {"connectionType", glove.details.connectionTypeText()},
         {"batteryLevel", batteryLevelText (glove.batteryLevel)},
         {"gloveHardware", ReportAssets::gloveHardwareCard (glove.details, {})},
         {"rangeChart", rangeChart.trimCharactersAtEnd ("\n")},
         {"lineCharts", lineCharts.trimCharactersAtEnd ("\n")},
         {"led", led},
         {"buttonAndMotor", buttonAndMotor},
         {"connectionChart", connectionChart.trimCharactersAtEnd ("\n")},
         {"foot", ReportAssets::pageFoot()}});

    // The digest covers the page without the line break that follows it. The text has to use plain
    // "\n" line ends at this point, because isUnchanged hashes it in that form.
    return page + "\n" + digestComment (page) + "\n";
}

juce::String digestComment (const juce::String& text)
{
    // The hash is taken over the UTF-8 bytes without the terminating zero, so the same text gives
    // the same 64 hex digits on every platform.
    return "<!-- " + juce::SHA256 (text.toUTF8()).toHexString() + " -->";
}

bool isUnchanged (const juce::String& storedPage)
{
    // save stores "\r\n" line ends while the digest was made over "\n", so they are turned back
    // first. Line breaks at the very end are ignored, so an editor adding one does not count as a
    // change.
    const auto text = storedPage.replace ("\r\n", "\n").trimCharactersAtEnd ("\n");
    const auto lastBreak = text.lastIndexOfChar ('\n');

    // With no line break there is no separate digest line to compare, which also covers an empty
    // text.
    if (lastBreak < 0)
        return false;

    // For "A\nB\n<!-- ... -->" the last break stands before the comment, so "A\nB" is hashed and
    // compared with the whole last line. The break itself belongs to neither part, just as
    // createPage added it.
    return text.substring (lastBreak + 1) == digestComment (text.substring (0, lastBreak));
}

juce::String makeFileName (const GloveReportDetails& glove, juce::Time now)
{
    // A fixed table keeps the month names the same whatever the system's language; getMonth()
    // counts from 0, so it indexes the table directly.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

    // Gives for example "2021 Feb 03 16.05", in 24-hour time. The dot stands where a colon would,
    // since Windows does not allow colons in file names.
    const auto time = juce::String (now.getYear()) + " " + months[now.getMonth()] + " " +
                      juce::String (now.getDayOfMonth()).paddedLeft ('0', 2) + " " +
                      juce::String (now.getHours()).paddedLeft ('0', 2) + "." +
                      juce::String (now.getMinutes()).paddedLeft ('0', 2);

    // The serial number comes from the board: it must not name another folder.
    return "Glove Health Check [" + juce::File::createLegalFileName (glove.serialNumber) + ", " + glove.handText() +
           "] - " + time + ".html";
}

juce::File save (const juce::String& page, const GloveReportDetails& glove)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    const auto target = DialogService::chooseFileToSave ("Save Glove Health Check File",
                                                         desktop.getChildFile (makeFileName (glove)), "*.html");

    // Nothing was chosen, so this ends quietly; only a failed write shows a notice, though both
    // return a null file.
    if (target == juce::File())
        return {};

    // The line ends are changed only here, after the digest was made, and nothing else in the page
    // may be altered on the way to the file.
    if (!ReportFile::replaceWithText (target, ReportFile::withCrLf (page)))
    {
        DialogService::showNotice ("Glove Health Check",
                                   "The health check results could not be saved to " + target.getFullPathName(),
                                   DialogService::Icon::WarningIcon);
        return {};
    }

    return target;
}
} // namespace HealthCheckReport
