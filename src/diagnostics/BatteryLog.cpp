/*
 * Keeps a capped list of battery samples in order of arrival and turns it into a CSV table and an
 * HTML page with charts. Samples enter through addSample, and createCsv and createHtml both read
 * that one list. From there a report takes one of two ways out: writeCsv and writeHtml put single
 * files into a given folder, while saveReport packs both texts with createReportZip and asks the
 * user for a target. Elapsed times count from the oldest sample still kept, so the zero point
 * moves forward once old samples are dropped.
 */
#include "diagnostics/BatteryLog.h"

#include "core/DialogService.h"
#include "diagnostics/HtmlText.h"
#include "diagnostics/ReportAssets.h"
#include "diagnostics/ReportChart.h"
#include "diagnostics/ReportFile.h"
#include "diagnostics/ReportTemplate.h"

#include <cmath>

namespace
{
juce::String twoDecimals (double value)
{
    return juce::String (value, 2);
}

/** folder/name, or a null file when the name would leave the folder. */
juce::File fileInFolder (const juce::File& folder, const juce::String& fileName)
{
    const auto file = folder.getChildFile (fileName);

    // Both tests are needed. "../x.csv" resolves outside the folder and fails the first;
    // "sub/x.csv" is still a child of the folder, but its file name is "x.csv", so it fails the
    // second.
    if (!file.isAChildOf (folder) || file.getFileName() != fileName)
        return {};

    return file;
}

juce::File writeText (const juce::File& file, const juce::String& text)
{
    // The null file that fileInFolder gives for a refused name ends here, so nothing is written.
    // The text has been built by then, because the callers pass it as an argument.
    if (file == juce::File())
        return {};

    return ReportFile::replaceWithText (file, text) ? file : juce::File();
}
} // namespace

BatteryLog::BatteryLog (NgimuGlove* owningGlove)
    : glove (owningGlove)
{
}

void BatteryLog::addSample (float percentage, float minutesRemaining, float voltage, float current, bool isCharging)
{
    // The stamp is taken here, on arrival, since the values passed in carry no time of their own.
    addSample ({percentage, minutesRemaining, voltage, current, isCharging, juce::Time::currentTimeMillis()});
}

void BatteryLog::addSample (const BatterySample& sample)
{
    // Makes room before the append, so the list never exceeds maxSamples. With 7200 samples held,
    // 7200 - 7200 + 1 = 1 is erased and the push brings the size back to 7200. Erasing at the
    // front shifts the remaining elements, so references and iterators into getSamples() do not
    // survive a call.
    if (samples.size() >= maxSamples)
        samples.erase (samples.begin(), samples.begin() + (std::ptrdiff_t) (samples.size() - maxSamples + 1));

    samples.push_back (sample);
}

juce::String BatteryLog::makeReportName (juce::Time now)
{
    return "battery report [" + ReportFile::formatTimeForFileName (now) + "]";
}

juce::String BatteryLog::formatClockText (juce::int64 timeMs)
{
    return ReportFile::formatClockText (juce::Time (timeMs));
}

juce::String BatteryLog::formatGeneral (double value)
{
    return HtmlText::generalNumber (value);
}

juce::String BatteryLog::createCsv() const
{
    juce::String csv ("Time,Seconds Elapsed,Voltage,Percentage,Current,Charging,Minutes Remaining\r\n");

    for (const auto& sample : samples)
    {
        // Elapsed seconds are the difference to the first row, which therefore shows 0; a sample
        // 1500 ms later shows 1.5. The stamps are wall-clock times, so a clock set back between
        // two samples makes the value fall or even go negative. front() is valid because the loop
        // body runs only when there is a sample. The order of the fields must match the header
        // above.
        csv << formatClockText (sample.timeMs) << ","
            << formatGeneral ((double) (sample.timeMs - samples.front().timeMs) * 0.001) << ","
            << formatGeneral (sample.voltage) << "," << formatGeneral (sample.percentage) << ","
            << formatGeneral (sample.current) << "," << (sample.isCharging ? "1" : "0") << ","
            << formatGeneral (sample.minutesRemaining) << "\r\n";
    }

    return csv;
}

juce::File BatteryLog::writeCsv (const juce::String& reportName, const juce::File& folder) const
{
    return writeText (fileInFolder (folder, reportName + ".csv"), createCsv());
}

juce::File BatteryLog::writeHtml (const juce::String& reportName, const GloveDetails& glove, float batteryHealth,
                                  float chargeCycles, const juce::File& folder) const
{
    // createHtml gets no time here and so dates the page with the moment of this call, which can
    // differ from the time inside reportName.
    return writeText (fileInFolder (folder, reportName + ".html"), createHtml (glove, batteryHealth, chargeCycles));
}

//==============================================================================
juce::String BatteryLog::createHtml (const GloveDetails& glove, float batteryHealth, float chargeCycles,
                                     juce::Time now) const
{
    std::vector<float> minutes, voltage, current, charging;

    for (const auto& sample : samples)
    {
        // The difference is taken in whole milliseconds and narrowed to float last. Milliseconds
        // since 1970 need more digits than a float has: neighbouring floats of that size lie about
        // 131 seconds apart, which would merge the points. A sample 90000 ms after the first gives
        // 1.5 minutes.
        minutes.push_back ((float) ((double) (sample.timeMs - samples.front().timeMs) * 0.001 / 60.0));
        voltage.push_back (sample.voltage);
        current.push_back (sample.current);
        // The state becomes 0 or 1 so that it can be drawn as a line like the other values.
        charging.push_back (sample.isCharging ? 1.0f : 0.0f);
    }

    const auto escape = HtmlText::escape;
    juce::String batteryDetails;

    // notGiven is -1, which a float holds exactly, so the plain comparison is reliable as long as
    // callers pass the constant itself. Each missing value leaves out its own line; with both
    // missing the details stay empty.
    if (batteryHealth != notGiven)
        batteryDetails << ReportAssets::detailLine ("Battery Health Estimate", twoDecimals (batteryHealth) + "%");

    if (chargeCycles != notGiven)
        batteryDetails << ReportAssets::detailLine ("Battery Charge Cycles", twoDecimals (chargeCycles));

    juce::String charts;
    writeLineChart (charts, minutes, voltage, "voltage-graph", "Battery: Voltage", "Volts", juce::Colour (37, 205, 189),
                    false);
    writeLineChart (charts, minutes, current, "current-graph", "Battery: Current", "mA", juce::Colour (255, 165, 0),
                    true);
    writeLineChart (charts, minutes, charging, "charging-graph", "Battery: Charging State", {},
                    juce::Colour (255, 105, 180), false);

    // The version and system name are plain text and are escaped here, whereas the head, card,
    // charts and foot are finished markup that escaping would destroy. Each chart ends in a line
    // break, and the trim takes off the one after the last chart.
    const auto html = ReportTemplate::fill (ReportTemplate::load ("battery-report.html"),
                                            {{"head", ReportAssets::pageHead ("Glove Battery Health Report")},
                                             {"date", formatClockText (now.toMilliseconds())},
                                             {"version", escape (ReportFile::applicationVersion())},
                                             {"operatingSystem", escape (juce::SystemStats::getOperatingSystemName())},
                                             {"connectionType", glove.connectionTypeText()},
                                             {"gloveHardware", ReportAssets::gloveHardwareCard (glove, batteryDetails)},
                                             {"charts", charts.trimCharactersAtEnd ("\n")},
                                             {"foot", ReportAssets::pageFoot()}});

    return ReportFile::withCrLf (html);
}

void BatteryLog::writeLineChart (juce::String& html, const std::vector<float>& minutes,
                                 const std::vector<float>& values, const juce::String& chartId,
                                 const juce::String& title, const juce::String& yLabel, juce::Colour colour,
                                 bool withAverage)
{
    // Points are paired by index, so a longer list is cut to the length of the shorter one.
    const auto n = std::min (minutes.size(), values.size());
    ReportChart::Series main{title, {}, {}, colour};

    for (size_t i = 0; i < n; ++i)
    {
        main.xs.push_back (minutes[i]);
        main.ys.push_back (values[i]);
    }

    // One point per minute of reports, each the mean of the 60 reports around it.
    ReportChart::Series average{"Average", {}, {}, juce::Colours::black};

    // Each window runs from i - 30 up to but not including i + 30, so i = 60 averages values 30 to
    // 89. With 200 samples the means sit at 60 and 120; 180 is left out because 210 is past the
    // end. Windows count samples, not time, so they span a minute only at one report a second.
    // Starting at 60 also keeps the unsigned i - 30 from wrapping.
    for (size_t i = 60; withAverage && i + 30 < n; i += 60)
    {
        double sum = 0.0;

        for (size_t k = i - 30; k < i + 30; ++k)
            sum += values[k];

        average.xs.push_back (minutes[i]);
        average.ys.push_back (sum / 60.0);
    }

    std::vector<ReportChart::Series> series;

    // A single mean makes no line, so the average appears from 151 samples on. Without withAverage
    // the loop above adds nothing and this test drops the empty series.
    if (average.xs.size() >= 2)
        series.push_back (average);

    series.push_back (main);

    ReportChart::Options options;
    options.title = title;
    options.xLabel = "Time (Minutes)";
    options.yLabel = yLabel;
    html << ReportChart::lineChart (chartId, options, series) << "\n";
}

//==============================================================================
juce::MemoryBlock BatteryLog::createReportZip (const juce::String& reportName, const GloveDetails& glove,
                                               float batteryHealth, float chargeCycles, juce::Time now) const
{
    // The builder owns the stream and reads it only in writeToStream, when the text passed in is
    // already gone; the true makes the stream keep its own copy. sizeInBytes counts the
    // terminating zero, so one is taken off: "AB" is 3 bytes there and 2 in the zip.
    const auto addText = [now] (juce::ZipFile::Builder& zip, const juce::String& name, const juce::String& text)
    {
        const auto utf8 = text.toUTF8();
        zip.addEntry (new juce::MemoryInputStream (utf8.getAddress(), utf8.sizeInBytes() - 1, true), 0, name, now);
    };

    juce::ZipFile::Builder zip;
    addText (zip, reportName + ".html", createHtml (glove, batteryHealth, chargeCycles, now));
    addText (zip, reportName + ".csv", createCsv());

    juce::MemoryOutputStream out;
    zip.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

juce::File BatteryLog::saveReport (const GloveDetails& glove, float batteryHealth, float chargeCycles) const
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (samples.empty())
    {
        DialogService::showNotice ("Battery Report",
                                   "There has not been any battery information received, so no report can be produced",
                                   DialogService::Icon::NoIcon);
        return {};
    }

    // The report is made in memory before the dialog opens: no copy of it is left in a
    // shared temporary folder, and the dialog's message loop cannot change it.
    const auto now = juce::Time::getCurrentTime();
    // One time serves the report name, the page's date and the zip entries, so they agree even if
    // the dialog stays open for long.
    const auto reportName = makeReportName (now);
    const auto zip = createReportZip (reportName, glove, batteryHealth, chargeCycles, now);

    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    const auto target = DialogService::chooseFileToSave ("Where would you like to save the file?",
                                                         desktop.getChildFile (reportName + ".zip"), "*.zip");

    // No file was chosen: the report is dropped without a notice. The caller gets the same null
    // file as after a failed write, which does show one.
    if (target == juce::File())
        return {};

    if (!ReportFile::replaceWith (target, zip.getData(), zip.getSize()))
    {
        DialogService::showNotice ("Battery Report",
                                   "The battery report could not be saved to " + target.getFullPathName(),
                                   DialogService::Icon::WarningIcon);
        return {};
    }

    return target;
}
