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

BatteryLog::GloveDetails gloveDetails()
{
    BatteryLog::GloveDetails glove;
    glove.rightHand = true;
    glove.serialNumber = "0042-1234";
    glove.connectionState = 1;
    describeRightGlove (glove.info, "0042-1234", "Right Glove");
    return glove;
}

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

    for (const auto& c : cases)
        EXPECT_EQ (HtmlText::escape (c.text), c.escaped) << c.text;

    EXPECT_EQ (HtmlText::escape (juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f <")),
               juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f &lt;"));
}

TEST (BatteryReport, ChartScriptForTwoSamples)
{
    juce::String html;
    BatteryLog::writeLineChart (html, {0.0f, 0.5f}, {3.9f, 3.85f}, "voltage-graph", "Battery: Voltage", "Volts",
                                juce::Colour (37, 205, 189), false);

    EXPECT_EQ (html, "new Chart(document.getElementById(\"voltage-graph\"), {\n"
                     "    type: 'line',\n"
                     "    data: {\n"
                     "        labels: [0.00, 0.50],\n"
                     "        datasets: [{\n"
                     "            data: [3.9, 3.85],\n"
                     "            fill: false,\n"
                     "            borderColor: \"rgb(37, 205, 189)\",\n"
                     "            lineTension: 0.1\n"
                     "        }]\n"
                     "    },\n"
                     "    options: {\n"
                     "        scales: {\n"
                     "            xAxes: [{\n"
                     "                display: true,\n"
                     "                scaleLabel: {\n"
                     "                    display: true,\n"
                     "                    labelString: 'Time (Minutes)'\n"
                     "                },\n"
                     "                ticks: {\n"
                     "                    maxTicksLimit: 10\n"
                     "                }\n"
                     "            }],\n"
                     "            yAxes: [{\n"
                     "                display: true,\n"
                     "                scaleLabel: {\n"
                     "                    display: true,\n"
                     "                    labelString: 'Volts'\n"
                     "                }\n"
                     "            }]\n"
                     "        },\n"
                     "        title: {\n"
                     "            display: true,\n"
                     "            text: 'Battery: Voltage',\n"
                     "            fontSize: 24,\n"
                     "        }\n"
                     "    }\n"
                     "});\n");
}

TEST (BatteryReport, AverageOfTheCurrentOnlyFromTwoPointsOn)
{
    const auto with150 = logWithSamples (150).createHtml (gloveDetails(), -1.0f, -1.0f);
    EXPECT_FALSE (chartOf (with150, "\"current-graph\"").contains ("rgb(0, 0, 0)"));

    const auto with151 = logWithSamples (151).createHtml (gloveDetails(), -1.0f, -1.0f);
    const auto current = chartOf (with151, "\"current-graph\"");
    // Points at indices 60 and 120 (minutes 1 and 2), each the mean of 60 reports
    // alternating 100 and 200 mA; the average dataset comes first.
    EXPECT_TRUE (current.contains ("        datasets: [{\r\n"
                                   "            data: [{x: 1.00, y: 150}, {x: 2.00, y: 150}, ],\r\n"
                                   "            fill: false,\r\n"
                                   "            borderColor: \"rgb(0, 0, 0)\",\r\n"
                                   "            lineTension: 0.1\r\n"
                                   "        },{\r\n"))
        << current;
    EXPECT_TRUE (current.contains ("borderColor: \"rgb(255, 165, 0)\""));

    // Voltage and charging never have an average.
    EXPECT_FALSE (chartOf (with151, "\"voltage-graph\"").contains ("rgb(0, 0, 0)"));
    EXPECT_FALSE (chartOf (with151, "\"charging-graph\"").contains ("rgb(0, 0, 0)"));
    EXPECT_TRUE (chartOf (with151, "\"charging-graph\"").contains ("data: [0, 0, "));
    EXPECT_TRUE (chartOf (with151, "\"charging-graph\"").contains (", 1, 1]"));
}

TEST (BatteryReport, PageWithOneSample)
{
    const auto log = logWithSamples (1);
    const auto now = juce::Time (juce::Time (2021, 1, 3, 16, 5, 9, 0, true).toMilliseconds());
    const auto html = log.createHtml (gloveDetails(), 85.5f, 312.0f, now);

    EXPECT_TRUE (html.startsWith ("<!doctype html>\r\n<html>\r\n<head>\r\n"
                                  "<title>Orbek | Glove Battery Health Report</title>\r\n"));
    EXPECT_TRUE (html.endsWith ("</script>\r\n</body>\r\n</html>"));
    EXPECT_EQ (html.replace ("\r\n", "").indexOfChar ('\n'), -1); // every line ends "\r\n"
    EXPECT_EQ (html.replace ("\r\n", "").indexOfChar ('\r'), -1);

    for (const char* line : {
             "                    <b>Date:</b> 3 Feb 2021 4:05:09pm<br>\r\n",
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
             "<canvas id=\"charging-graph\" width=\"800\" height=\"400\"></canvas>\r\n</div>\r\n<script>\r\n"
             "Chart.defaults.global.elements.point.radius = 0;\r\n"
             "Chart.defaults.global.legend.display = false;\r\n"
             "new Chart(document.getElementById(\"voltage-graph\"), {\r\n",
             "        labels: [0.00],\r\n",
             "https://cdnjs.cloudflare.com/ajax/libs/Chart.js/2.8.0/Chart.min.js",
         })
        EXPECT_TRUE (html.contains (line)) << line;

    EXPECT_TRUE (html.contains ("<b>Operating System:</b> " + juce::SystemStats::getOperatingSystemName() + "<br>"));
    EXPECT_LT (html.indexOf ("voltage-graph\"), {"), html.indexOf ("current-graph\"), {"));
    EXPECT_LT (html.indexOf ("current-graph\"), {"), html.indexOf ("charging-graph\"), {"));
}

TEST (BatteryReport, LinesLeftOutForMissingValues)
{
    auto glove = gloveDetails();
    glove.rightHand = false;
    glove.connectionState = 3;
    glove.info.hand = {}; // incomplete: only hand and serial number are shown

    const auto html = logWithSamples (2).createHtml (glove, -1.0f, -1.0f);

    EXPECT_TRUE (html.contains ("<b>Hand:</b> Left<br>"));
    EXPECT_TRUE (html.contains ("<b>Connection Type:</b> Unknown<br>"));
    EXPECT_TRUE (html.contains ("<b>Serial Number:</b> 0042-1234<br>"));

    for (const char* absent :
         {"<b>Name:</b>", "<b>Firmware:</b>", "Quellar", "Battery Health Estimate", "Charge Cycles"})
        EXPECT_FALSE (html.contains (absent)) << absent;

    glove.connectionState = 2;
    EXPECT_TRUE (logWithSamples (2).createHtml (glove, 0.0f, -1.0f).contains ("<b>Connection Type:</b> USB<br>"));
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

    EXPECT_TRUE (html.contains ("<b>Serial Number:</b> &quot;&gt;&lt;img src=x onerror=alert(1)&gt;<br>"));
    EXPECT_TRUE (html.contains ("<b>Name:</b> &lt;script&gt;alert(&#39;name&#39;)&lt;/script&gt;<br>"));
    EXPECT_TRUE (html.contains ("<b>Firmware:</b> &lt;/p&gt;&lt;iframe src=//example.invalid&gt;<br>"));
    EXPECT_TRUE (html.contains ("<b>Quellar Firmware:</b> a &amp; b<br>"));
    EXPECT_FALSE (html.contains ("<img"));
    EXPECT_FALSE (html.contains ("<iframe"));
    EXPECT_FALSE (html.contains ("alert('name')"));
}

TEST (BatteryReport, NumbersABoardGarbledStillMakeAValidScript)
{
    BatteryLog log (nullptr);
    log.addSample (
        {80.0f, 100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), false, start});
    const auto html = log.createHtml (gloveDetails(), -1.0f, -1.0f);

    EXPECT_TRUE (chartOf (html, "\"voltage-graph\"").contains ("data: [null]"));
    EXPECT_TRUE (chartOf (html, "\"current-graph\"").contains ("data: [null]"));
    EXPECT_FALSE (html.containsIgnoreCase ("nan,") || html.contains ("inf]"));
}

TEST (BatteryReport, ZipHoldsThePageThenTheTableUncompressed)
{
    const auto log = logWithSamples (3);
    const auto now = juce::Time::getCurrentTime();
    const auto zipData = log.createReportZip ("battery report [x]", gloveDetails(), 90.0f, 12.0f, now);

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
        return std::search (begin, begin + zipData.getSize(), utf8.begin(), utf8.end()) != begin + zipData.getSize();
    };
    EXPECT_TRUE (stored (expected[0]));
    EXPECT_TRUE (stored (expected[1]));

    for (int i = 0; i < 2; ++i)
    {
        std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (i));
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->readEntireStreamAsString(), expected[i]);
    }
}

TEST (BatteryReport, NoSampleYetIsToldAndNothingIsAsked)
{
    ReportSavingUser user;
    const DialogService::ScopedAnswerer answering (user);

    BatteryLog log (nullptr);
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

    EXPECT_EQ (log.saveReport (gloveDetails(), -1.0f, -1.0f), juce::File());
    EXPECT_TRUE (user.notices.isEmpty());

    const auto plainFile = temp.get().getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    user.answer = plainFile.getChildFile ("report.zip");
    EXPECT_EQ (log.saveReport (gloveDetails(), -1.0f, -1.0f), juce::File());
    ASSERT_EQ (user.notices.size(), 1);
    EXPECT_TRUE (user.notices[0].startsWith ("Battery Report: The battery report could not be saved"));
}
