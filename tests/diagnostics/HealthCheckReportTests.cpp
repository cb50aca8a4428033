/*
 * Checks the HTML health report from its content to the saved file. createPage builds the page
 * from the test results, the glove's details, the colours and a time; the tests look for exact
 * text in it and read the charts back through their data-values attributes. The page ends with a
 * digest of everything before it, which isUnchanged works out again. save then asks for a target
 * through DialogService, answered here by a scripted user, and writes the page with CRLF line
 * ends.
 */
#include "ReportPageSupport.h"
#include "core/DialogService.h"
#include "diagnostics/ConnectionAnalyser.h"
#include "diagnostics/HealthCheckReport.h"
#include "diagnostics/HtmlText.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <cmath>
#include <limits>

using namespace zarvin::test;

namespace
{
// Months count from 0 in juce::Time, so the 2 stands for March.
const juce::Time when (2021, 2, 5, 15, 7, 9); // 5 Mar 2021 3:07:09pm, local time

// A glove with all its details present, from which each test changes what it needs. Connection
// state 2 is shown as USB and a level of 0.875 as 87.5%. No analyser is set here.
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
    // The empty set of quote characters matters: with quotes given, line breaks inside a quoted
    // stretch would not split the text, and the page is full of quoted attributes.
    lines.addTokens (page, "\n", {});
    return lines;
}

// GoogleTest builds a new fixture for each test, so results filled in by one test do not reach the
// next.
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

    // The states map to 2 USB, 1 WiFi and 0 Unknown, and an empty tester name to "Not Disclosed".
    // A battery level of 0 is a real value and is shown as 0.0%, whereas NaN becomes "Unknown" and
    // must not appear as "nan".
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
        // Clearing the glove firmware alone makes the details incomplete, and the page then leaves
        // out the name and firmware lines altogether, although those fields are still filled in.
        if (!c.completeInfo)
            glove.details.info.gloveFirmware = {};
        results.testerName = c.tester;

        const auto page = HealthCheckReport::createPage (results, glove, colours, when);
        const auto lines = linesOf (page);

        // Expected entries must equal a whole line, indentation included. Absent ones are searched
        // for as part of any text in the page.
        for (auto* line : c.expected)
            EXPECT_TRUE (lines.contains (line)) << c.tester << ": " << line;

        for (auto* text : c.absent)
            EXPECT_FALSE (page.contains (text)) << c.tester << ": " << text;
    }
}

TEST_F (HealthCheckReportTest, TextFromTheGloveOrTheUserCannotAddMarkup)
{
    // Three fields from the glove and one from the user carry markup. Each has to come out as
    // visible text, with its special characters replaced by entities.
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
    // The ampersand must be replaced before the quotes, or only once per character; otherwise
    // &quot; would turn into &amp;quot;.
    EXPECT_TRUE (page.contains ("<b>Firmware:</b> &quot;quoted&quot; &amp; more<br>"));
}

TEST_F (HealthCheckReportTest, NumbersThatAreNotFiniteAreWrittenAsNoValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Three of the eight values are not finite, which leaves five bars. The 0 is finite and keeps
    // its bar.
    results.sensorRanges = {0.5f, nan, inf, -inf, 0.0f, 0.25f, 1.0f, 0.75f};
    results.sensorSamples[3] = {0.25f, nan, inf, 0.5f};

    const auto page = HealthCheckReport::createPage (results, completeGlove(), colours, when);

    // The data lists keep a null for each value without a number, so positions still match the
    // sensors and sample times.
    EXPECT_EQ (chartData (page, "sensor-range"),
               (std::vector<juce::String>{"0.5", "null", "null", "null", "0", "0.25", "1", "0.75"}));
    EXPECT_EQ (chartData (page, "line-chart-3"), (std::vector<juce::String>{"0.25", "null", "null", "0.5"}));

    // The bars that are not finite are left out; the line breaks around its gap.
    EXPECT_EQ (occurrences (chartOf (page, "sensor-range"), "<rect x="), 5);
    // The gap in the middle leaves two single points, 0.25 and 0.5. A line needs two neighbours,
    // so each is drawn as a circle instead.
    EXPECT_EQ (occurrences (chartOf (page, "line-chart-3"), "<circle "), 2);

    // The search starts at the first chart because ordinary words in the text above, such as
    // "Information", would also match "inf".
    const auto charts = page.fromFirstOccurrenceOf ("<svg", false, false);
    EXPECT_FALSE (charts.containsIgnoreCase ("nan"));
    EXPECT_FALSE (charts.containsIgnoreCase ("inf"));
}

TEST_F (HealthCheckReportTest, RangeAndTimeSeriesCharts)
{
    // Multiples of 0.125 are exact in binary, so the values in the page can be compared as text
    // without rounding.
    for (int i = 0; i < 8; ++i)
        results.sensorRanges[(size_t) i] = 0.125f * (float) i;

    results.sensorSamples[0] = std::vector<float> (1000, 0.5f);
    const auto page = HealthCheckReport::createPage (results, completeGlove(), colours, when);

    // A bar per sensor, named under it, in the sensors' order; the first is 0 high.
    const auto range = chartOf (page, "sensor-range");
    EXPECT_EQ (chartData (page, "sensor-range"),
               (std::vector<juce::String>{"0", "0.125", "0.25", "0.375", "0.5", "0.625", "0.75", "0.875"}));
    EXPECT_EQ (occurrences (range, "<rect x="), 8);
    EXPECT_TRUE (range.contains ("<title>Little: 0</title>"));
    EXPECT_TRUE (range.contains ("fill=\"rgba(234, 41, 154, 0.70)\" stroke=\"rgb(234, 41, 154)\""));
    // Starting at -1 makes a missing first label fail, because indexOf gives -1 for it and that is
    // not greater. Each further label must come after the one before, which fixes the order.
    int previous = -1;
    for (const auto* name : HealthCheckReport::flexSensorNames)
    {
        // The closing tag limits the match to the label under the bar, as the name also occurs in
        // the bar's title. Names are escaped the way the page escapes them.
        const auto at = range.indexOf (juce::String (">") + HtmlText::escape (name) + "</text>");
        EXPECT_GT (at, previous) << name;
        previous = at;
    }

    // Sensor 0 holds a timed capture of 20 s, the others nothing (an untimed run): no line.
    const auto first = chartOf (page, "line-chart-0");
    EXPECT_EQ (chartData (page, "line-chart-0").size(), 1000u);
    EXPECT_EQ (occurrences (first, "<polyline "), 1);
    EXPECT_TRUE (first.contains (">Little</text>"));
    // 1000 samples over 20 s lie 20 ms apart, which puts the last one at 19.98 s.
    EXPECT_TRUE (first.contains (">18</text>")) << "the time axis runs to the capture's end, near 20 s";

    for (int i = 1; i < 8; ++i)
    {
        // A sensor without samples still gets its chart with the name on it, but with an empty
        // data list and no line.
        const auto chart = chartOf (page, "line-chart-" + juce::String (i));
        EXPECT_TRUE (chart.isNotEmpty()) << i;
        EXPECT_TRUE (chart.contains ("data-values=\"\"")) << i;
        EXPECT_FALSE (chart.contains ("<polyline")) << i;
        EXPECT_TRUE (chart.contains (">" + HtmlText::escape (HealthCheckReport::flexSensorNames[i]) + "</text>")) << i;
    }

    // The text "</svg>" and two line breaks are 8 characters, so a match has to begin 8 before the
    // heading: nothing stands between the last sensor chart and the LED section. If the heading
    // were missing, the two sides would be -1 and -9 and the check would fail.
    EXPECT_EQ (page.indexOf ("</svg>\n\n<h3>LED</h3>\n"), page.indexOf ("<h3>LED</h3>") - 8);
}

TEST_F (HealthCheckReportTest, LedButtonAndMotorResults)
{
    // Six colours shown and six answers. The second and fourth answers differ: black stands for
    // "No Colour" and grey for "Other Colour".
    results.ledExpected = {juce::Colour (0xffff0000), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff),
                           juce::Colour (0xffffff00), juce::Colour (0xffff00ff), juce::Colour (0xffffffff)};
    results.ledObserved = {juce::Colour (0xffff0000), juce::Colour (0xff000000), juce::Colour (0xff0000ff),
                           juce::Colour (0xff808080), juce::Colour (0xffff00ff), juce::Colour (0xffffffff)};
    results.buttonDetected = true;
    results.motorDetected = false;

    const auto page = HealthCheckReport::createPage (results, completeGlove(), colours, when);
    // The colour rows have the class "row led-container", so they do not end this cut; the next
    // plain "row" does.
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
    // The search goes on one character after each match, or it would find the same circle again
    // and never end. Six expected and six observed colours make 12.
    for (int at = page.indexOf ("class=\"circle\""); at >= 0; at = page.indexOf (at + 1, "class=\"circle\""))
        ++circles;
    EXPECT_EQ (circles, 12);

    // A green tick in a circle for the button, a red cross for the motor, drawn in the page.
    const auto button = page.fromFirstOccurrenceOf ("<h3>Button</h3>", false, false)
                            .upToFirstOccurrenceOf ("<h3>Vibration Motor</h3>", false, false);
    const auto motor = page.fromFirstOccurrenceOf ("<h3>Vibration Motor</h3>", false, false)
                           .upToFirstOccurrenceOf ("<h3>Connection Data</h3>", false, false);
    EXPECT_TRUE (button.contains ("<svg class=\"result\" viewBox=\"0 0 24 24\" role=\"img\" "
                                  "aria-label=\"Button Press Detected\"><g fill=\"none\" stroke=\"green\""));
    EXPECT_TRUE (button.contains ("<circle "));
    EXPECT_TRUE (button.contains ("        <p>Button Press Detected</p>\n    </div>\n"));
    EXPECT_TRUE (motor.contains ("stroke=\"red\""));
    EXPECT_FALSE (motor.contains ("<circle "));
    EXPECT_TRUE (motor.contains ("        <p>Vibration Motor Not Detected</p>\n    </div>\n</div>\n"));
    // The symbols are drawn as SVG in the page, so it needs no icon font to be loaded.
    EXPECT_FALSE (page.contains ("material-icons"));
}

TEST_F (HealthCheckReportTest, ConnectionChartShowsTheLastMinuteOfEveryStream)
{
    // No analyser, or one without streams: the single line "Overall Rate", all zeros.
    HealthCheckReport::Glove glove = completeGlove();
    // The glove holds only a pointer, so the analyser has to live until the page has been created.
    ConnectionAnalyser bare (nullptr);
    glove.analyser = &bare;
    auto page = HealthCheckReport::createPage (results, glove, colours, when);
    auto chart = chartOf (page, "connection-data");
    EXPECT_EQ (occurrences (chart, "class=\"series\""), 1);
    EXPECT_TRUE (chart.contains ("data-name=\"Overall Rate\""));
    // Nothing was sampled, and unwritten history slots read as 0, so the chart still has its full
    // 60 points.
    EXPECT_EQ (chartData (page, "connection-data"), std::vector<juce::String> (60, "0"));
    EXPECT_TRUE (chart.contains ("<g class=\"legend\">"));

    // Two streams, 70 seconds sampled: the last 60 seconds, in the three colours.
    ConnectionAnalyser analyser (nullptr);
    auto orientation = analyser.addStream ("Orientation", 50.0f);
    auto flex = analyser.addStream ("Flex Sensors", 50.0f);
    const auto second = juce::Time::secondsToHighResolutionTicks (1.0);
    // The starting tick, which records nothing. After it, 70 ticks one second apart give 70
    // samples.
    analyser.sampleAt (0, 0);

    // In second s the orientation stream gets s packets and the flex stream 2 * s, so the total is
    // 3 * s. A different value each second shows whether the chart picks the right seconds.
    for (int s = 1; s <= 70; ++s)
    {
        for (int p = 0; p < s; ++p)
            orientation->packetReceived();
        for (int p = 0; p < 2 * s; ++p)
            flex->packetReceived();
        analyser.sampleAt (s * second, s * 1000);
    }

    glove.analyser = &analyser;
    chart = chartOf (HealthCheckReport::createPage (results, glove, colours, when), "connection-data");

    juce::StringArray expectedOrientation, expectedTotal;
    // The last 60 of 70 samples are seconds 11 to 70: orientation runs from 11 to 70 and the total
    // from 33 to 210.
    for (int s = 11; s <= 70; ++s)
    {
        expectedOrientation.add (juce::String (s));
        expectedTotal.add (juce::String (3 * s));
    }

    EXPECT_EQ (occurrences (chart, "class=\"series\""), 3);
    // The total has a colour of its own, and the streams follow with theirs in the order they were
    // added.
    EXPECT_TRUE (chart.contains ("data-name=\"Overall Rate\" data-values=\"" + expectedTotal.joinIntoString (", ") +
                                 "\" stroke=\"rgb(255, 165, 0)\""))
        << chart;
    EXPECT_TRUE (chart.contains ("data-name=\"Orientation\" data-values=\"" +
                                 expectedOrientation.joinIntoString (", ") + "\" stroke=\"rgb(37, 205, 189)\""));
    EXPECT_TRUE (chart.contains ("data-name=\"Flex Sensors\""));
    EXPECT_TRUE (chart.contains ("stroke=\"rgb(234, 41, 154)\""));
    EXPECT_TRUE (chart.contains (">Packet Rate</text>"));
    EXPECT_TRUE (chart.contains (">Packets Per Second</text>"));

    // The seconds run from 0 at the left to 59 at the right.
    EXPECT_TRUE (chart.contains (">0</text>"));
    EXPECT_TRUE (chart.contains (">55</text>"));
}

TEST_F (HealthCheckReportTest, TheLastLineIsTheDigestOfThePageBeforeIt)
{
    results.testerName = "Ada";
    const auto page = HealthCheckReport::createPage (results, completeGlove(), colours, when);

    ASSERT_TRUE (page.endsWith (" -->\n"));
    // The line break before the digest comment is not part of the digested text, so the body ends
    // with "</html>".
    const auto body = page.upToLastOccurrenceOf ("\n<!-- ", false, false);
    EXPECT_TRUE (body.startsWith ("<!doctype html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>Orbek | Glove Health Check Results</title>\n"));
    EXPECT_TRUE (body.endsWith ("</svg>\n</div>\n</body>\n</html>"));
    EXPECT_TRUE (body.contains ("<b>Zarvin Version:</b> 1.0.8<br>"));

    const auto digest = page.fromLastOccurrenceOf ("<!-- ", false, false).upToFirstOccurrenceOf (" -->", false, false);
    // SHA-256 has 256 bits, which is 64 hex digits at 4 bits each.
    EXPECT_EQ (digest.length(), 64);
    EXPECT_TRUE (digest.containsOnly ("0123456789abcdef"));
    // The digest is taken over the UTF-8 bytes of the page with plain LF line ends.
    EXPECT_EQ (digest, juce::SHA256 (body.toUTF8()).toHexString());

    EXPECT_TRUE (HealthCheckReport::isUnchanged (page));
    // save writes CRLF, so the check has to bring line ends back to LF before hashing; otherwise
    // each saved report would look changed.
    EXPECT_TRUE (HealthCheckReport::isUnchanged (page.replace ("\n", "\r\n")));
    // Ada and Eve have the same length, so it is the content and not the size that gives the
    // change away.
    EXPECT_FALSE (HealthCheckReport::isUnchanged (page.replace ("Tested By:</b> Ada", "Tested By:</b> Eve")));
}

TEST (HealthCheckReportFileName, SerialHandAndTime)
{
    GloveReportDetails glove;
    glove.rightHand = true;
    glove.serialNumber = "0042-1234";
    // The time has no seconds and uses a dot between hours and minutes, because Windows does not
    // allow a colon in file names. The day keeps its leading zero.
    EXPECT_EQ (HealthCheckReport::makeFileName (glove, when),
               "Glove Health Check [0042-1234, Right] - 2021 Mar 05 15.07.html");

    glove.rightHand = false;
    glove.serialNumber = {};
    // An empty serial number leaves its place blank before the comma, and the name is still valid.
    EXPECT_EQ (HealthCheckReport::makeFileName (glove, when), "Glove Health Check [, Left] - 2021 Mar 05 15.07.html");

    // A board's serial number cannot send the file into another folder.
    glove.serialNumber = "../../etc/x";
    EXPECT_FALSE (HealthCheckReport::makeFileName (glove, when).containsAnyOf ("/\\"));
}

TEST (HealthCheckReportSave, WritesTheChosenFileAtomicallyWithCrLf)
{
    // Used for its unique path, at which the test makes a folder. The folder will hold files, so
    // the test deletes it with its contents at the end.
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());

    ReportSavingUser user;
    // Dialog requests go to this user while the scope lives. The user is declared first, so it
    // outlives the scope.
    DialogService::ScopedAnswerer scope (user);
    GloveReportDetails glove;
    glove.serialNumber = "0042";
    const juce::String page ("<!doctype html>\n<html>\n</html>\n<!-- digest -->\n");

    // Cancelled: nothing is written anywhere.
    EXPECT_EQ (HealthCheckReport::save (page, glove), juce::File());
    // Stops the test if there was no request, since requests[0] is read next.
    ASSERT_EQ (user.requests.size(), 1u);
    EXPECT_EQ (user.requests[0].title, "Save Glove Health Check File");
    EXPECT_EQ (user.requests[0].patterns, "*.html");
    EXPECT_TRUE (user.requests[0].forSaving);
    // rightHand was not set, so the suggested name says Left. The time in it is the current one,
    // which is why the check stops before it.
    EXPECT_TRUE (user.requests[0].initialLocation.getFileName().startsWith ("Glove Health Check [0042, Left] - "));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // Chosen, in a folder that does not exist yet, then replaced.
    user.answer = folder.getChildFile ("sub").getChildFile ("results.html");
    // The first save has to create the folder "sub", and the second has to replace the file
    // written by the first.
    EXPECT_EQ (HealthCheckReport::save ("old", glove), user.answer);
    EXPECT_EQ (HealthCheckReport::save (page, glove), user.answer);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (user.answer.loadFileAsData (bytes));
    // Each LF has become CRLF, and nothing of the "old" text is left in front.
    EXPECT_EQ (bytes.toString(), "<!doctype html>\r\n<html>\r\n</html>\r\n<!-- digest -->\r\n");
    // One entry in the folder means that no temporary file was left beside the report after two
    // saves.
    EXPECT_EQ (user.answer.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE (user.notices.isEmpty());

    // A target that cannot be written is reported, and nothing is left beside it.
    user.answer = folder.getChildFile ("sub");
    EXPECT_EQ (HealthCheckReport::save (page, glove), juce::File());
    EXPECT_EQ (user.notices.size(), 1);
    // Only "sub" itself is left in the folder, so the failed save has cleaned up what it had begun
    // to write.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    folder.deleteRecursively();
}
