/*
 * Checks the battery report from its pieces up to the saved file: escaped text, SVG line charts,
 * the HTML page, and the zip that holds the page and the CSV table. Logs with predictable samples
 * go in, and the tests search the resulting text for exact lines, chart values and counts of
 * elements. For saveReport() a scripted user answers the file dialog; its answer field is the
 * chosen file, and it records the requests and notices it gets.
 */
#include "ReportPageSupport.h"
#include "core/DialogService.h"
#include "diagnostics/BatteryLog.h"
#include "diagnostics/HtmlText.h"
#include "outputs/PrivateTempFolder.h"

#include <gtest/gtest.h>

using namespace zarvin::test;

namespace
{
constexpr juce::int64 start = 1612368309000; // any wall-clock time

// Connection state 1 appears on the page as WiFi, 2 as USB and 3 as Unknown.
BatteryLog::GloveDetails gloveDetails()
{
    BatteryLog::GloveDetails glove;
    glove.rightHand = true;
    glove.serialNumber = "0042-1234";
    glove.connectionState = 1;
    describeRightGlove (glove.info, "0042-1234", "Right Glove");
    return glove;
}

// Samples lie one second apart, the current alternates between 100 and 200, and charging begins in
// the second half. With 151 samples, 151 / 2 is 75, so indices 0 to 74 are not charging and 75 to
// 150 are. A single sample counts as charging, as 1 / 2 is 0.
BatteryLog logWithSamples (int count)
{
    BatteryLog log (nullptr);

    for (int i = 0; i < count; ++i)
        log.addSample ({80.0f, 100.0f, 3.9f, (float) (i % 2 == 0 ? 100 : 200), i >= count / 2, start + i * 1000});

    return log;
}

} // namespace

TEST (HtmlText, MarkupCharactersAreEscaped)
{
    struct Case
    {
        const char* text;
        const char* escaped;
    };

    const Case cases[] = {
        {"plain v1.8", "plain v1.8"}, {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a & b", "a &amp; b"},       {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
        {"&amp;", "&amp;amp;"},       {"", ""},
    };

    // Text that is already escaped gets escaped once more, as one of the cases shows, so a text
    // may pass through here just once on its way to the page.
    for (const auto& c : cases)
        EXPECT_EQ (HtmlText::escape (c.text), c.escaped) << c.text;

    // Characters outside ASCII stay as they are; only the markup character after them changes.
    EXPECT_EQ (HtmlText::escape (juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f <")),
               juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f &lt;"));
}

TEST (BatteryReport, ChartForTwoSamples)
{
    juce::String html;
    BatteryLog::writeLineChart (html, {0.0f, 0.5f}, {3.9f, 3.85f}, "voltage-graph", "Battery: Voltage", "Volts",
                                juce::Colour (37, 205, 189), false);

    const auto chart = chartOf (html, "voltage-graph");
    EXPECT_TRUE (chart.startsWith ("<svg id=\"voltage-graph\" class=\"chart\""));
    EXPECT_TRUE (html.endsWith ("</svg>\n"));
    EXPECT_EQ (chartData (html, "voltage-graph"), (std::vector<juce::String>{"3.9", "3.85"}));
    EXPECT_TRUE (chart.contains (">Battery: Voltage</text>"));
    EXPECT_TRUE (chart.contains (">Volts</text>"));
    EXPECT_TRUE (chart.contains (">Time (Minutes)</text>"));
    EXPECT_TRUE (chart.contains ("stroke=\"rgb(37, 205, 189)\""));

    // One line from the first sample at the left edge to the second at the right, falling.
    EXPECT_EQ (occurrences (chart, "<polyline "), 1);
    const auto points =
        chart.fromFirstOccurrenceOf ("<polyline points=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    // The points read "x1,y1 x2,y2", so splitting at spaces and commas gives four numbers, with
    // the x values at 0 and 2 and the y values at 1 and 3.
    juce::StringArray xy;
    xy.addTokens (points, " ,", {});
    ASSERT_EQ (xy.size(), 4) << points;
    EXPECT_LT (xy[0].getDoubleValue(), xy[2].getDoubleValue());
    EXPECT_LT (xy[1].getDoubleValue(), xy[3].getDoubleValue()); // screen y grows downwards
}

TEST (BatteryReport, AverageOfTheCurrentOnlyFromTwoPointsOn)
{
    // One report too few for a second average point, so no average is drawn; the next report, the
    // 151st, completes it.
    const auto with150 = logWithSamples (150).createHtml (gloveDetails(), -1.0f, -1.0f);
    EXPECT_FALSE (chartOf (with150, "current-graph").contains ("rgb(0, 0, 0)"));
    // The single series left is the current itself.
    EXPECT_EQ (occurrences (chartOf (with150, "current-graph"), "class=\"series\""), 1);

    const auto with151 = logWithSamples (151).createHtml (gloveDetails(), -1.0f, -1.0f);
    const auto current = chartOf (with151, "current-graph");
    // Points at indices 60 and 120 (minutes 1 and 2), each the mean of 60 reports
    // alternating 100 and 200 mA; the average line comes first, in black.
    EXPECT_EQ (chartData (with151, "current-graph"), (std::vector<juce::String>{"150", "150"}));
    EXPECT_TRUE (current.contains ("data-name=\"Average\" data-values=\"150, 150\" stroke=\"rgb(0, 0, 0)\""))
        << current;
    EXPECT_TRUE (current.contains ("stroke=\"rgb(255, 165, 0)\""));
    // SVG paints in document order, so the average, coming first, lies beneath the orange line of
    // the current.
    EXPECT_LT (current.indexOf ("rgb(0, 0, 0)"), current.indexOf ("rgb(255, 165, 0)"));

    // Voltage and charging never have an average.
    EXPECT_FALSE (chartOf (with151, "voltage-graph").contains ("rgb(0, 0, 0)"));
    EXPECT_FALSE (chartOf (with151, "charging-graph").contains ("rgb(0, 0, 0)"));
    const auto charging = chartData (with151, "charging-graph");
    // One value per sample, with no averaging; the first and last reflect the two halves that
    // logWithSamples() makes.
    ASSERT_EQ (charging.size(), 151u);
    EXPECT_EQ (charging.front(), "0");
    EXPECT_EQ (charging.back(), "1");
}

TEST (BatteryReport, PageWithOneSample)
{
    const auto log = logWithSamples (1);
    // Passed in so that the date line can be predicted; month 1 is February.
    const auto now = juce::Time (juce::Time (2021, 1, 3, 16, 5, 9, 0, true).toMilliseconds());
    const auto html = log.createHtml (gloveDetails(), 85.5f, 312.0f, now);

    EXPECT_TRUE (html.startsWith ("<!doctype html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                                  "<title>Orbek | Glove Battery Health Report</title>\r\n"));
    EXPECT_TRUE (html.endsWith ("</svg>\r\n</div>\r\n</body>\r\n</html>"));
    // With the pairs removed, a line feed or carriage return that is left over must have stood
    // alone.
    EXPECT_EQ (html.replace ("\r\n", "").indexOfChar ('\n'), -1); // every line ends "\r\n"
    EXPECT_EQ (html.replace ("\r\n", "").indexOfChar ('\r'), -1);

    // The estimate and the charge cycles are printed with two decimals, so 85.5 reads 85.50 and
    // 312 reads 312.00.
    for (const char* line : {
             "                    <b>Date:</b> 3 Feb 2021 4:05:09pm<br>\r\n",
             "                    <b>Zarvin Version:</b> 1.0.8<br>\r\n",
             "                    <b>Connection Type:</b> WiFi<br>\r\n",
             "                    <b>Hand:</b> Right<br>\r\n",
             "                    <b>Serial Number:</b> 0042-1234<br>\r\n",
             "                    <b>Name:</b> Right Glove<br>\r\n",
             "                    <b>Firmware:</b> v1.8<br>\r\n",
             "                    <b>Hardware:</b> v2.1<br>\r\n",
             "                    <b>Bootloader:</b> v1.0<br>\r\n",
             "                    <b>WiFi Firmware:</b> v1.3<br>\r\n",
             "                    <b>Quellar Firmware:</b> g0.9<br>\r\n",
             "                    <b>Battery Health Estimate:</b> 85.50%<br>\r\n",
             "                    <b>Battery Charge Cycles:</b> 312.00<br>\r\n",
         })
        EXPECT_TRUE (html.contains (line)) << line;

    // A single sample is a dot on each chart; the page loads nothing from elsewhere.
    EXPECT_EQ (chartData (html, "voltage-graph"), (std::vector<juce::String>{"3.9"}));
    // One point cannot form a line, so without the dot the chart would look empty.
    EXPECT_EQ (occurrences (chartOf (html, "voltage-graph"), "<circle "), 1);
    EXPECT_FALSE (html.contains ("<script"));
    EXPECT_FALSE (html.contains ("<link"));
    EXPECT_FALSE (html.contains ("src="));

    EXPECT_TRUE (html.contains ("<b>Operating System:</b> " + juce::SystemStats::getOperatingSystemName() + "<br>"));
    // Fixes the order of the charts on the page: voltage, current, charging.
    EXPECT_LT (html.indexOf ("<svg id=\"voltage-graph\""), html.indexOf ("<svg id=\"current-graph\""));
    EXPECT_LT (html.indexOf ("<svg id=\"current-graph\""), html.indexOf ("<svg id=\"charging-graph\""));
}

TEST (BatteryReport, LinesLeftOutForMissingValues)
{
    auto glove = gloveDetails();
    glove.rightHand = false;
    glove.connectionState = 3;
    // Hand and serial number survive because they are fields of the glove details themselves,
    // whereas name and versions come from this info and are left out as a whole.
    glove.info.hand = {}; // incomplete: only hand and serial number are shown

    // Negative numbers stand for an unknown estimate and an unknown cycle count, so both lines are
    // left out.
    const auto html = logWithSamples (2).createHtml (glove, -1.0f, -1.0f);

    EXPECT_TRUE (html.contains ("<b>Hand:</b> Left<br>"));
    EXPECT_TRUE (html.contains ("<b>Connection Type:</b> Unknown<br>"));
    EXPECT_TRUE (html.contains ("<b>Serial Number:</b> 0042-1234<br>"));

    for (const char* absent :
         {"<b>Name:</b>", "<b>Firmware:</b>", "Quellar", "Battery Health Estimate", "Charge Cycles"})
        EXPECT_FALSE (html.contains (absent)) << absent;

    glove.connectionState = 2;
    EXPECT_TRUE (logWithSamples (2).createHtml (glove, 0.0f, -1.0f).contains ("<b>Connection Type:</b> USB<br>"));
    // Zero is a real measurement and is shown; the limit lies between it and the negative values.
    EXPECT_TRUE (logWithSamples (2).createHtml (glove, 0.0f, -1.0f).contains ("Estimate:</b> 0.00%<br>"));
}

// Names, serial numbers and firmware texts come from the glove's board or the project.
TEST (BatteryReport, HostileGloveTextsCannotAddMarkup)
{
    auto glove = gloveDetails();
    glove.serialNumber = "\"><img src=x onerror=alert(1)>";
    glove.info.name = "<script>alert('name')</script>";
    glove.info.firmware = "</p><iframe src=//example.invalid>";
    glove.info.gloveFirmware = "a & b";

    const auto html = logWithSamples (1).createHtml (glove, -1.0f, -1.0f);

    // The texts are kept in full and only made harmless to the page structure, so a reader still
    // sees what the board reported. That is why the checks below look for opened tags and not for
    // the words inside them.
    EXPECT_TRUE (html.contains ("<b>Serial Number:</b> &quot;&gt;&lt;img src=x onerror=alert(1)&gt;<br>"));
    EXPECT_TRUE (html.contains ("<b>Name:</b> &lt;script&gt;alert(&#39;name&#39;)&lt;/script&gt;<br>"));
    EXPECT_TRUE (html.contains ("<b>Firmware:</b> &lt;/p&gt;&lt;iframe src=//example.invalid&gt;<br>"));
    EXPECT_TRUE (html.contains ("<b>Quellar Firmware:</b> a &amp; b<br>"));
    EXPECT_FALSE (html.contains ("<img"));
    EXPECT_FALSE (html.contains ("<iframe"));
    EXPECT_FALSE (html.contains ("alert('name')"));
}

TEST (BatteryReport, NumbersABoardGarbledStillMakeAValidChart)
{
    BatteryLog log (nullptr);
    // The voltage is not a number and the current is infinite, so each of the two charts has one
    // unusable value out of two.
    log.addSample (
        {80.0f, 100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), false, start});
    log.addSample ({80.0f, 100.0f, 3.9f, 120.0f, false, start + 1000});
    const auto html = log.createHtml (gloveDetails(), -1.0f, -1.0f);

    // The garbled report is a gap: the good one is a dot, and no coordinate is "nan" or "inf".
    EXPECT_EQ (chartData (html, "voltage-graph"), (std::vector<juce::String>{"null", "3.9"}));
    // The value list keeps a "null" in the place of the bad sample, so that positions still match
    // the samples.
    EXPECT_EQ (chartData (html, "current-graph"), (std::vector<juce::String>{"null", "120"}));
    EXPECT_EQ (occurrences (chartOf (html, "voltage-graph"), "<circle "), 1);
    EXPECT_EQ (occurrences (chartOf (html, "voltage-graph"), "<polyline "), 0);
    EXPECT_FALSE (html.containsIgnoreCase ("nan"));
    // Searched together with the character that would follow a number in an attribute, because the
    // bare letters also occur in ordinary words.
    EXPECT_FALSE (html.containsIgnoreCase ("inf\"") || html.containsIgnoreCase ("inf,"));
}

TEST (BatteryReport, ZipHoldsThePageThenTheTableUncompressed)
{
    const auto log = logWithSamples (3);
    // The same moment goes to createReportZip() and to createHtml() below; otherwise the date
    // lines could differ and the exact comparison would fail.
    const auto now = juce::Time::getCurrentTime();
    const auto zipData = log.createReportZip ("battery report [x]", gloveDetails(), 90.0f, 12.0f, now);

    // The stream reads from zipData without copying it (false), and the zip reads from the stream,
    // so all three have to live to the end of the test in this order.
    juce::MemoryInputStream in (zipData, false);
    juce::ZipFile zip (in);
    ASSERT_EQ (zip.getNumEntries(), 2);
    EXPECT_EQ (zip.getEntry (0)->filename, "battery report [x].html");
    EXPECT_EQ (zip.getEntry (1)->filename, "battery report [x].csv");

    const juce::String expected[] = {log.createHtml (gloveDetails(), 90.0f, 12.0f, now), log.createCsv()};

    // Stored, not deflated: the texts appear in the archive as they are.
    const auto stored = [&zipData] (const juce::String& text)
    {
        const auto* begin = static_cast<const char*> (zipData.getData());
        const auto utf8 = text.toStdString();
        // std::search returns the end of the range when the text does not occur.
        return std::search (begin, begin + zipData.getSize(), utf8.begin(), utf8.end()) != begin + zipData.getSize();
    };
    EXPECT_TRUE (stored (expected[0]));
    EXPECT_TRUE (stored (expected[1]));

    for (int i = 0; i < 2; ++i)
    {
        // createStreamForEntry() hands over ownership of the stream, so it is put in a smart
        // pointer at once.
        std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (i));
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->readEntireStreamAsString(), expected[i]);
    }
}

TEST (BatteryReport, NoSampleYetIsToldAndNothingIsAsked)
{
    ReportSavingUser user;
    // Answers dialogs until the scope ends. The user object is declared before it and therefore
    // outlives it.
    const DialogService::ScopedAnswerer answering (user);

    BatteryLog log (nullptr);
    // An empty log ends the call early: the user gets a notice, no file is asked for and the
    // result is an empty File.
    EXPECT_EQ (log.saveReport (gloveDetails(), -1.0f, -1.0f), juce::File());
    EXPECT_EQ (user.notices, juce::StringArray ("Battery Report: There has not been any battery information received, "
                                                "so no report can be produced"));
    EXPECT_TRUE (user.requests.empty());
}

TEST (BatteryReport, SavedWhereTheUserChoseReplacingAnOldFile)
{
    zarvin::test::PrivateTempFolder temp;
    ReportSavingUser user;
    const DialogService::ScopedAnswerer answering (user);
    user.answer = temp.get().getChildFile ("report.zip");
    // 400000 characters, far more than the new archive. If they were not cut off, the old text
    // would follow the archive, whose directory is read from the end.
    ASSERT_TRUE (user.answer.replaceWithText (juce::String::repeatedString ("old ", 100000)));

    const auto log = logWithSamples (5);
    EXPECT_EQ (log.saveReport (gloveDetails(), -1.0f, -1.0f), user.answer);

    ASSERT_EQ (user.requests.size(), 1u);
    const auto& request = user.requests[0];
    EXPECT_EQ (request.title, "Where would you like to save the file?");
    EXPECT_EQ (request.patterns, "*.zip");
    EXPECT_TRUE (request.forSaving);
    EXPECT_EQ (request.initialLocation.getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
    EXPECT_TRUE (request.initialLocation.getFileName().startsWith ("battery report ["));
    EXPECT_TRUE (request.initialLocation.getFileName().endsWith ("].zip"));

    juce::ZipFile zip (user.answer);
    ASSERT_EQ (zip.getNumEntries(), 2);
    // The entries are named after the suggested file name, even though the user picked
    // "report.zip".
    EXPECT_EQ (zip.getEntry (0)->filename, request.initialLocation.getFileNameWithoutExtension() + ".html");
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1); // no temporary left
    EXPECT_TRUE (user.notices.isEmpty());
}

TEST (BatteryReport, CancelledOrUnwritableSavesNothing)
{
    zarvin::test::PrivateTempFolder temp;
    ReportSavingUser user;
    const DialogService::ScopedAnswerer answering (user);
    const auto log = logWithSamples (2);

    // The answer is still an empty File, which stands for a cancelled dialog. That was the user's
    // own choice, so no notice follows.
    EXPECT_EQ (log.saveReport (gloveDetails(), -1.0f, -1.0f), juce::File());
    EXPECT_TRUE (user.notices.isEmpty());

    const auto plainFile = temp.get().getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    // A path beneath an ordinary file cannot be created, whatever rights the test runs with, so
    // writing is sure to fail.
    user.answer = plainFile.getChildFile ("report.zip");
    EXPECT_EQ (log.saveReport (gloveDetails(), -1.0f, -1.0f), juce::File());
    // In contrast to cancelling, a failed write must be told to the user, exactly once, and still
    // returns an empty File.
    ASSERT_EQ (user.notices.size(), 1);
    EXPECT_TRUE (user.notices[0].startsWith ("Battery Report: The battery report could not be saved"));
}
