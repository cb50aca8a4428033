#include "ReportPageSupport.h"
#include "core/DialogService.h"
#include "diagnostics/ConnectionAnalyser.h"
#include "diagnostics/HealthCheckReport.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <cmath>
#include <limits>

using namespace zarvin::test;

namespace
{
const juce::Time when (2021, 2, 5, 15, 7, 9); // 5 Mar 2021 3:07:09pm, local time

HealthCheckReport::Glove completeGlove()
{
    HealthCheckReport::Glove glove;
    glove.details.rightHand = true;
    glove.details.serialNumber = "0042-1234";
    glove.details.connectionState = 2;
    describeRightGlove (glove.details.info, "0042-1234", "Right Glove");
    glove.batteryLevel = 0.875f;
    return glove;
}

/** The lines of a page, without their line ends. */
juce::StringArray linesOf (const juce::String& page)
{
    juce::StringArray lines;
    lines.addTokens (page, "\n", {});
    return lines;
}

class HealthCheckReportTest : public ::testing::Test
{
protected:
    HealthCheckResults results;
    HealthCheckReport::Colours colours;
};
} // namespace

TEST_F (HealthCheckReportTest, TestInformationAndHardwareCards)
{
    struct Case
    {
        const char* tester;
        int connectionState;
        bool completeInfo;
        float batteryLevel;
        std::vector<const char*> expected;
        std::vector<const char*> absent;
    };

    const Case cases[] = {
        {"Ada",
         2,
         true,
         0.875f,
         {"                    <b>Tested By:</b> Ada<br>", "                    <b>Connection Type:</b> USB<br>",
          "                    <b>Battery Level:</b> 87.5%<br><br>", "                    <b>Hand:</b> Right<br>",
          "                    <b>Serial Number:</b> 0042-1234<br>", "                    <b>Name:</b> Right Glove<br>",
          "                    <b>Quellar Firmware:</b> g0.9<br>",
          "                    <b>Date:</b> 5 Mar 2021 3:07:09pm<br>"},
         {}},
        {"",
         0,
         false,
         0.0f,
         {"                    <b>Tested By:</b> Not Disclosed<br>",
          "                    <b>Connection Type:</b> Unknown<br>",
          "                    <b>Battery Level:</b> 0.0%<br><br>"},
         {"<b>Name:</b>", "<b>Firmware:</b>"}},
        {"B",
         1,
         true,
         std::numeric_limits<float>::quiet_NaN(),
         {"                    <b>Connection Type:</b> WiFi<br>",
          "                    <b>Battery Level:</b> Unknown<br><br>"},
         {"nan"}},
    };

    for (const auto& c : cases)
    {
        auto glove = completeGlove();
        glove.details.connectionState = c.connectionState;
        glove.batteryLevel = c.batteryLevel;
        if (!c.completeInfo)
            glove.details.info.gloveFirmware = {};
        results.testerName = c.tester;

        const auto page = HealthCheckReport::createPage (results, glove, colours, when);
        const auto lines = linesOf (page);

        for (auto* line : c.expected)
            EXPECT_TRUE (lines.contains (line)) << c.tester << ": " << line;

        for (auto* text : c.absent)
            EXPECT_FALSE (page.contains (text)) << c.tester << ": " << text;
    }
}

TEST_F (HealthCheckReportTest, TextFromTheGloveOrTheUserCannotAddMarkup)
{
    auto glove = completeGlove();
    glove.details.serialNumber = "<img src=x onerror=alert(1)>";
    glove.details.info.name = "</p><script>alert('name')</script>";
    glove.details.info.firmware = "\"quoted\" & more";
    results.testerName = "<b>Mallory</b>";

    const auto page = HealthCheckReport::createPage (results, glove, colours, when);

    EXPECT_FALSE (page.contains ("<img"));
    EXPECT_FALSE (page.contains ("<script>alert"));
    EXPECT_FALSE (page.contains ("<b>Mallory"));
    EXPECT_TRUE (page.contains ("<b>Tested By:</b> &lt;b&gt;Mallory&lt;/b&gt;<br>"));
    EXPECT_TRUE (page.contains ("<b>Serial Number:</b> &lt;img src=x onerror=alert(1)&gt;<br>"));
    EXPECT_TRUE (page.contains ("<b>Firmware:</b> &quot;quoted&quot; &amp; more<br>"));
}

TEST_F (HealthCheckReportTest, NumbersThatAreNotFiniteAreWrittenAsNoValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    results.sensorRanges = {0.5f, nan, inf, -inf, 0.0f, 0.25f, 1.0f, 0.75f};
    results.sensorSamples[3] = {0.25f, nan, inf, 0.5f};

    const auto page = HealthCheckReport::createPage (results, completeGlove(), colours, when);

    EXPECT_TRUE (page.contains ("        data: [0.5, null, null, null, 0, 0.25, 1, 0.75],\n"));
    EXPECT_TRUE (chartOf (page, "\"line-chart-3\"").contains ("            data: [0.25, null, null, 0.5],\n"));
    EXPECT_TRUE (chartOf (page, "\"line-chart-3\"").contains ("        labels: [0.0, 0.0, 0.0, 0.1],\n"));

    const auto script = page.fromFirstOccurrenceOf ("<script>\n", false, false);
    EXPECT_FALSE (script.containsIgnoreCase ("nan"));
    EXPECT_FALSE (script.containsIgnoreCase ("inf"));
}

TEST_F (HealthCheckReportTest, RangeAndTimeSeriesCharts)
{
    for (int i = 0; i < 8; ++i)
        results.sensorRanges[(size_t) i] = 0.125f * (float) i;

    results.sensorSamples[0] = std::vector<float> (1000, 0.5f);
    const auto page = HealthCheckReport::createPage (results, completeGlove(), colours, when);

    const auto range = chartOf (page, "'sensor-range'");
    EXPECT_TRUE (range.contains ("\n    labels: ['Little', 'Ring (Distal)', 'Ring (Proximal)', 'Middle (Distal)', "
                                 "'Middle (Proximal)', 'Index (Distal)', 'Index (Proximal)', 'Thumb'],\n"));
    EXPECT_TRUE (range.contains ("\n        data: [0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875],\n"));
    EXPECT_TRUE (range.contains ("        backgroundColor: [\n            'rgba(234, 41, 154,0.7)',\n"));
    EXPECT_TRUE (
        range.contains ("            'rgba(234, 41, 154,1.0)',\n            ],\n        borderWidth: 1\n        }]\n"));
    EXPECT_EQ (linesOf (range).size(), 40) << range;

    // Sensor 0 holds a timed capture, the others nothing (an untimed run): empty lists.
    const auto first = chartOf (page, "\"line-chart-0\"");
    EXPECT_TRUE (first.contains ("        labels: [0.0, 0.0, 0.0, 0.1, 0.1, 0.1,"));
    EXPECT_TRUE (first.contains (", 19.9, 20.0, 20.0],\n")) << first.substring (0, 200);
    EXPECT_TRUE (first.contains ("            text: 'Little',\n"));

    for (int i = 1; i < 8; ++i)
    {
        const auto chart = chartOf (page, "\"line-chart-" + juce::String (i) + "\"");
        EXPECT_TRUE (chart.contains ("        labels: [],\n        datasets: [{\n")) << i;
        EXPECT_TRUE (chart.contains ("            data: [],\n")) << i;
        EXPECT_TRUE (chart.contains ("text: '" + juce::String (HealthCheckReport::flexSensorNames[i]) + "',")) << i;
    }

    EXPECT_EQ (page.indexOf ("<canvas id=\"line-chart-7\" width=\"800\" height=\"200\"></canvas>\n\n<h3>LED</h3>\n"),
               page.indexOf ("<canvas id=\"line-chart-7\""));
}

TEST_F (HealthCheckReportTest, LedButtonAndMotorResults)
{
    results.ledExpected = {juce::Colour (0xffff0000), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff),
                           juce::Colour (0xffffff00), juce::Colour (0xffff00ff), juce::Colour (0xffffffff)};
    results.ledObserved = {juce::Colour (0xffff0000), juce::Colour (0xff000000), juce::Colour (0xff0000ff),
                           juce::Colour (0xff808080), juce::Colour (0xffff00ff), juce::Colour (0xffffffff)};
    results.buttonDetected = true;
    results.motorDetected = false;

    const auto page = HealthCheckReport::createPage (results, completeGlove(), colours, when);
    const auto observed = page.fromFirstOccurrenceOf ("<h5>Observed</h5>", false, false)
                              .upToFirstOccurrenceOf ("<div class=\"row\">", false, false);

    EXPECT_TRUE (
        page.contains ("<h5>Expected</h5>\n<div class=\"row led-container\">\n    <div class=\"col s2\">\n"
                       "        <div class=\"circle\" style=\"background-color: #FF0000\"></div>\n    </div>\n"));
    // "No Colour" and "Other Colour" answers, in the order given.
    EXPECT_TRUE (observed.indexOf ("#FF0000") < observed.indexOf ("#000000"));
    EXPECT_TRUE (observed.indexOf ("#000000") < observed.indexOf ("#0000FF"));
    EXPECT_TRUE (observed.indexOf ("#0000FF") < observed.indexOf ("#808080"));

    int circles = 0;
    for (int at = page.indexOf ("class=\"circle\""); at >= 0; at = page.indexOf (at + 1, "class=\"circle\""))
        ++circles;
    EXPECT_EQ (circles, 12);

    EXPECT_TRUE (page.contains ("\n<div class=\"row\">\n    <div class=\"col s6\">\n        <h3>Button</h3>\n"
                                "        <i class=\"material-icons\" style=\"font-size: 150px; color: green\">"
                                "check_circle</i>\n        <p>Button Press Detected</p>\n    </div>\n"));
    EXPECT_TRUE (
        page.contains ("        <h3>Vibration Motor</h3>\n        <i class=\"material-icons\" style=\"font-size: "
                       "150px; color: red\">clear</i>\n        <p>Vibration Motor Not Detected</p>\n    </div>\n"
                       "</div>\n<h3>Connection Data</h3>\n"));
}

TEST_F (HealthCheckReportTest, ConnectionChartShowsTheLastMinuteOfEveryStream)
{
    // No analyser, or one without streams: the single data set "Overall Rate", all zeros.
    HealthCheckReport::Glove glove = completeGlove();
    ConnectionAnalyser bare (nullptr);
    glove.analyser = &bare;
    auto chart = chartOf (HealthCheckReport::createPage (results, glove, colours, when), "\"connection-data\"");
    EXPECT_TRUE (chart.contains ("        datasets: [{\n            label: \"Overall Rate\",\n"));
    EXPECT_EQ (chart.indexOf ("label:"), chart.lastIndexOf ("label:"));
    EXPECT_TRUE (chart.contains ("            data: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                                 "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                                 "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],\n"));
    EXPECT_TRUE (chart.contains ("            lineTension: 0.1\n}]\n    },\n"));

    // Two streams, 70 seconds sampled: the last 60 seconds, in the three colours.
    ConnectionAnalyser analyser (nullptr);
    auto orientation = analyser.addStream ("Orientation", 50.0f);
    auto flex = analyser.addStream ("Flex Sensors", 50.0f);
    const auto second = juce::Time::secondsToHighResolutionTicks (1.0);
    analyser.sampleAt (0, 0);

    for (int s = 1; s <= 70; ++s)
    {
        for (int p = 0; p < s; ++p)
            orientation->packetReceived();
        for (int p = 0; p < 2 * s; ++p)
            flex->packetReceived();
        analyser.sampleAt (s * second, s * 1000);
    }

    glove.analyser = &analyser;
    chart = chartOf (HealthCheckReport::createPage (results, glove, colours, when), "\"connection-data\"");

    juce::StringArray expectedOrientation, expectedTotal;
    for (int s = 11; s <= 70; ++s)
    {
        expectedOrientation.add (juce::String (s));
        expectedTotal.add (juce::String (3 * s));
    }

    EXPECT_TRUE (chart.contains ("        labels: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, "
                                 "19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, "
                                 "40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59],\n"));
    EXPECT_TRUE (chart.contains ("            label: \"Overall Rate\",\n            data: [" +
                                 expectedTotal.joinIntoString (", ") +
                                 "],\n            borderColor: \"rgb(255, 165, 0)\",\n"
                                 "            backgroundColor: \"rgb(255, 165, 0)\",\n"))
        << chart;
    EXPECT_TRUE (chart.contains ("},\n{\n            label: \"Orientation\",\n            data: [" +
                                 expectedOrientation.joinIntoString (", ") +
                                 "],\n            borderColor: \"rgb(37, 205, 189)\",\n"));
    EXPECT_TRUE (chart.contains ("            label: \"Flex Sensors\",\n"));
    EXPECT_TRUE (chart.contains ("            borderColor: \"rgb(234, 41, 154)\",\n"));
    EXPECT_TRUE (chart.contains ("            lineTension: 0.1\n}]\n    },\n"));
    EXPECT_TRUE (chart.contains ("        legend: {\n            display: true\n        }\n"));
}

TEST_F (HealthCheckReportTest, TheLastLineIsTheDigestOfThePageBeforeIt)
{
    results.testerName = "Ada";
    const auto page = HealthCheckReport::createPage (results, completeGlove(), colours, when);

    ASSERT_TRUE (page.endsWith (" -->\n"));
    const auto body = page.upToLastOccurrenceOf ("\n<!-- ", false, false);
    EXPECT_TRUE (
        body.startsWith ("<!doctype html>\n<html>\n<head>\n<title>Orbek | Glove Health Check Results</title>\n"));
    EXPECT_TRUE (body.endsWith ("</script>\n</body>\n</html>"));

    const auto digest = page.fromLastOccurrenceOf ("<!-- ", false, false).upToFirstOccurrenceOf (" -->", false, false);
    EXPECT_EQ (digest.length(), 64);
    EXPECT_TRUE (digest.containsOnly ("0123456789abcdef"));
    EXPECT_EQ (digest, juce::SHA256 (body.toUTF8()).toHexString());

    EXPECT_TRUE (HealthCheckReport::isUnchanged (page));
    EXPECT_TRUE (HealthCheckReport::isUnchanged (page.replace ("\n", "\r\n")));
    EXPECT_FALSE (HealthCheckReport::isUnchanged (page.replace ("Tested By:</b> Ada", "Tested By:</b> Eve")));
}

TEST (HealthCheckReportFileName, SerialHandAndTime)
{
    GloveReportDetails glove;
    glove.rightHand = true;
    glove.serialNumber = "0042-1234";
    EXPECT_EQ (HealthCheckReport::makeFileName (glove, when),
               "Glove Health Check [0042-1234, Right] - 2021 Mar 05 15.07.html");

    glove.rightHand = false;
    glove.serialNumber = {};
    EXPECT_EQ (HealthCheckReport::makeFileName (glove, when), "Glove Health Check [, Left] - 2021 Mar 05 15.07.html");

    // A board's serial number cannot send the file into another folder.
    glove.serialNumber = "../../etc/x";
    EXPECT_FALSE (HealthCheckReport::makeFileName (glove, when).containsAnyOf ("/\\"));
}

TEST (HealthCheckReportSave, WritesTheChosenFileAtomicallyWithCrLf)
{
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());

    ReportSavingUser user;
    DialogService::ScopedAnswerer scope (user);
    GloveReportDetails glove;
    glove.serialNumber = "0042";
    const juce::String page ("<!doctype html>\n<html>\n</html>\n<!-- digest -->\n");

    // Cancelled: nothing is written anywhere.
    EXPECT_EQ (HealthCheckReport::save (page, glove), juce::File());
    ASSERT_EQ (user.requests.size(), 1u);
    EXPECT_EQ (user.requests[0].title, "Save Glove Health Check File");
    EXPECT_EQ (user.requests[0].patterns, "*.html");
    EXPECT_TRUE (user.requests[0].forSaving);
    EXPECT_TRUE (user.requests[0].initialLocation.getFileName().startsWith ("Glove Health Check [0042, Left] - "));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // Chosen, in a folder that does not exist yet, then replaced.
    user.answer = folder.getChildFile ("sub").getChildFile ("results.html");
    EXPECT_EQ (HealthCheckReport::save ("old", glove), user.answer);
    EXPECT_EQ (HealthCheckReport::save (page, glove), user.answer);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (user.answer.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "<!doctype html>\r\n<html>\r\n</html>\r\n<!-- digest -->\r\n");
    EXPECT_EQ (user.answer.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE (user.notices.isEmpty());

    // A target that cannot be written is reported, and nothing is left beside it.
    user.answer = folder.getChildFile ("sub");
    EXPECT_EQ (HealthCheckReport::save (page, glove), juce::File());
    EXPECT_EQ (user.notices.size(), 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    folder.deleteRecursively();
}
