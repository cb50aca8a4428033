#include "diagnostics/HealthCheckReport.h"

#include "core/DialogService.h"
#include "diagnostics/ConnectionAnalyser.h"
#include "diagnostics/HtmlText.h"
#include "diagnostics/ReportAssets.h"
#include "diagnostics/ReportFile.h"
#include "diagnostics/ReportTemplate.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cmath>

namespace HealthCheckReport
{
const char* const flexSensorNames[HealthCheckResults::numFlexSensors] = {
    "Little",           "Ring (Distal)", "Ring (Proximal)", "Middle (Distal)", "Middle (Proximal)", "Index (Distal)",
    "Index (Proximal)", "Thumb"};

namespace
{
/** The connection chart covers the last minute of one-second samples. */
constexpr int connectionSeconds = 60;

juce::String rgbText (juce::Colour colour)
{
    return juce::String (colour.getRed()) + ", " + juce::String (colour.getGreen()) + ", " +
           juce::String (colour.getBlue());
}

juce::String batteryLevelText (float level)
{
    if (!std::isfinite (level))
        return "Unknown";

    return juce::String ((double) level * 100.0, 1) + "%";
}

juce::String ledCircles (const std::vector<juce::Colour>& colours)
{
    const auto circle = ReportTemplate::load ("health-check-led.html");
    juce::String html;

    for (const auto& colour : colours)
        html << ReportTemplate::fill (circle, {{"hex", colour.toDisplayString (false)}}) << "\n";

    return html;
}

juce::String resultIcon (bool detected, const juce::String& what)
{
    return ReportTemplate::fill (ReportTemplate::load ("health-check-result.html"),
                                 {{"colour", detected ? "green" : "red"},
                                  {"icon", detected ? "check_circle" : "clear"},
                                  {"text", what + (detected ? " Detected" : " Not Detected")}});
}

juce::String lastMinuteOf (const StatisticHistory& ring)
{
    juce::StringArray values;

    for (int j = 0; j < connectionSeconds; ++j)
        values.add (HtmlText::scriptNumber (ring.get (StatisticHistory::size() - connectionSeconds + j)));

    return values.joinIntoString (", ");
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
    juce::StringArray labels, data, fills, borders;

    for (int i = 0; i < HealthCheckResults::numFlexSensors; ++i)
    {
        labels.add ("'" + juce::String (flexSensorNames[i]) + "'");
        data.add (HtmlText::scriptNumber (results.sensorRanges[(size_t) i]));
        fills.add ("            'rgba(234, 41, 154,0.7)',");
        borders.add ("            'rgba(234, 41, 154,1.0)',");
    }

    html << ReportTemplate::fill (ReportTemplate::load ("health-check-range-chart.js"),
                                  {{"labels", labels.joinIntoString (", ")},
                                   {"data", data.joinIntoString (", ")},
                                   {"fills", fills.joinIntoString ("\n")},
                                   {"borders", borders.joinIntoString ("\n")}})
         << "\n";
}

void writeSensorLineChart (juce::String& html, const HealthCheckResults& results, int sensor)
{
    if (!juce::isPositiveAndBelow (sensor, HealthCheckResults::numFlexSensors))
        return;

    const auto& samples = results.sensorSamples[(size_t) sensor];
    juce::StringArray labels, data;

    // 50 samples a second: the labels read as seconds.
    for (size_t k = 0; k < samples.size(); ++k)
    {
        labels.add (juce::String ((double) k / 50.0, 1));
        data.add (HtmlText::scriptNumber (samples[k]));
    }

    html << ReportTemplate::fill (ReportTemplate::load ("health-check-line-chart.js"),
                                  {{"index", juce::String (sensor)},
                                   {"labels", labels.joinIntoString (", ")},
                                   {"data", data.joinIntoString (", ")},
                                   {"title", flexSensorNames[sensor]}})
         << "\n";
}

void writeConnectionChart (juce::String& html, ConnectionAnalyser* analyser, const Colours& colours)
{
    const juce::Colour palette[] = {juce::Colour (0xffffa500), colours.teal, colours.pink};
    const auto datasetTemplate = ReportTemplate::load ("connection-chart-dataset.js");
    juce::StringArray datasets;

    const auto addDataset = [&] (const juce::String& name, const StatisticHistory& ring)
    {
        const auto colour = palette[datasets.size() % 3];
        datasets.add (ReportTemplate::fill (
            datasetTemplate,
            {{"name", HtmlText::escape (name)}, {"data", lastMinuteOf (ring)}, {"rgb", rgbText (colour)}}));
    };

    if (analyser != nullptr)
    {
        addDataset ("Overall Rate", analyser->getTotalBuffer (ConnectionAnalyser::packetRate));

        for (int i = 0; i < analyser->getNumStreams(); ++i)
            if (auto stream = analyser->getStream (i))
                addDataset (stream->getName(), stream->getBuffer (ConnectionAnalyser::packetRate));
    }
    else
    {
        addDataset ("Overall Rate", StatisticHistory());
    }

    juce::StringArray labels;

    for (int j = 0; j < connectionSeconds; ++j)
        labels.add (juce::String (j));

    html << ReportTemplate::fill (ReportTemplate::load ("connection-chart.js"),
                                  {{"lineChartStart", ReportAssets::lineChartStart (labels.joinIntoString (", "),
                                                                                    datasets.joinIntoString (",\n"))}})
         << "\n";
}

//==============================================================================
juce::String createPage (const HealthCheckResults& results, const Glove& glove, const Colours& colours, juce::Time now)
{
    const auto escape = HtmlText::escape;

    juce::StringArray lineCanvases;

    for (int i = 0; i < HealthCheckResults::numFlexSensors; ++i)
        lineCanvases.add ("<canvas id=\"line-chart-" + juce::String (i) + "\" width=\"800\" height=\"200\"></canvas>");

    juce::String led, buttonAndMotor, charts;
    writeLedResults (led, results);
    writeButtonAndMotorResults (buttonAndMotor, results);
    writeSensorRangeChart (charts, results);

    for (int i = 0; i < HealthCheckResults::numFlexSensors; ++i)
        writeSensorLineChart (charts, results, i);

    writeConnectionChart (charts, glove.analyser, colours);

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
         {"lineCanvases", lineCanvases.joinIntoString ("\n")},
         {"led", led},
         {"buttonAndMotor", buttonAndMotor},
         {"foot", ReportAssets::pageFoot (charts.trimCharactersAtEnd ("\n"))}});

    return page + "\n" + digestComment (page) + "\n";
}

juce::String digestComment (const juce::String& text)
{
    return "<!-- " + juce::SHA256 (text.toUTF8()).toHexString() + " -->";
}

bool isUnchanged (const juce::String& storedPage)
{
    const auto text = storedPage.replace ("\r\n", "\n").trimCharactersAtEnd ("\n");
    const auto lastBreak = text.lastIndexOfChar ('\n');

    if (lastBreak < 0)
        return false;

    return text.substring (lastBreak + 1) == digestComment (text.substring (0, lastBreak));
}

juce::String makeFileName (const GloveReportDetails& glove, juce::Time now)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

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

    if (target == juce::File())
        return {};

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
