// The saved reports as a reader at a venue without internet sees them: each page
// opened in headless Chromium that can reach nothing. Its charts must be drawn and no
// icon may read as its name. The pictures go to the gallery.

#include "OfflineBrowser.h"
#include "ReportPageSupport.h"
#include "diagnostics/BatteryLog.h"
#include "diagnostics/ConnectionAnalyser.h"
#include "diagnostics/HealthCheckReport.h"
#include "diagnostics/ReportFile.h"
#include "outputs/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zarvin::test;

namespace
{
class ReportRendering : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!OfflineBrowser::isInstalled())
            GTEST_SKIP() << "chromium is not installed: the reports are not rendered";
    }

    /** Writes the page as the program saves it and opens it offline. */
    juce::Image show (const juce::String& page, const juce::String& name, int height)
    {
        const auto file = temp.get().getChildFile (name + ".html");
        EXPECT_TRUE (ReportFile::replaceWithText (file, ReportFile::withCrLf (page.replace ("\r\n", "\n"))));
        document = OfflineBrowser::document (file);
        const auto png = temp.get().getChildFile (name + ".png");
        auto image = OfflineBrowser::picture (file, png, 1280, height);

        const juce::File gallery (ZARVIN_GALLERY_DIR);
        gallery.createDirectory();
        EXPECT_TRUE (png.copyFileTo (gallery.getChildFile (name + ".png")));
        return image;
    }

    /** The icon font's names, which a page without its font shows as words. */
    void expectNoIconNames()
    {
        for (const auto* name : {"check_circle", ">clear<", "material-icons"})
            EXPECT_FALSE (document.contains (name)) << name;
    }

    PrivateTempFolder temp;
    juce::String document;
};
} // namespace

TEST_F (ReportRendering, TheHealthCheckReportDrawsItsChartsOffline)
{
    HealthCheckResults results;
    results.testerName = "Ada";

    for (int s = 0; s < HealthCheckResults::numFlexSensors; ++s)
    {
        for (int k = 0; k < 500; ++k)
            results.sensorSamples[(size_t) s].push_back (0.5f + 0.4f * (float) std::sin (k * 0.05 + s));

        results.sensorRanges[(size_t) s] = 0.8f - 0.05f * (float) s;
    }

    results.ledExpected = {juce::Colour (0xffff0000), juce::Colour (0xff0000ff)};
    results.ledObserved = results.ledExpected;
    results.buttonDetected = true;

    ConnectionAnalyser analyser (nullptr);
    auto orientation = analyser.addStream ("Orientation", 50.0f);
    auto flex = analyser.addStream ("Flex Sensors", 50.0f);
    analyser.sampleAt (0, 0);

    for (int s = 1; s <= 60; ++s)
    {
        for (int p = 0; p < 40 + s % 7; ++p)
            orientation->packetReceived();
        for (int p = 0; p < 20; ++p)
            flex->packetReceived();
        analyser.sampleAt (s * juce::Time::secondsToHighResolutionTicks (1.0), s * 1000);
    }

    HealthCheckReport::Glove glove;
    glove.details.serialNumber = "0042";
    glove.analyser = &analyser;
    const auto image = show (HealthCheckReport::createPage (results, glove, {}), "health-check-report-offline", 4400);
    ASSERT_TRUE (image.isValid());

    // Drawn: eight flex lines and the three rate lines, eight range bars, the tick and the cross.
    EXPECT_EQ (occurrences (document, "<polyline "), 11) << document.substring (0, 2000);
    EXPECT_EQ (occurrences (chartOf (document, "sensor-range"), "<rect x="), 8);
    EXPECT_EQ (occurrences (document, "<svg class=\"result\""), 2);
    EXPECT_TRUE (document.contains ("Zarvin Version:</b> 1.0.8"));
    expectNoIconNames();

    EXPECT_GT (OfflineBrowser::pixelsNear (image, juce::Colour (37, 205, 189)), 8 * 300) << "the flex lines";
    EXPECT_GT (OfflineBrowser::pixelsNear (image, juce::Colour (240, 105, 184)), 8 * 300) << "the range bars";
    EXPECT_GT (OfflineBrowser::pixelsNear (image, juce::Colour (255, 165, 0)), 300) << "the overall rate";
    EXPECT_GT (OfflineBrowser::pixelsNear (image, juce::Colour (0, 128, 0), 40), 300) << "the tick";
}

TEST_F (ReportRendering, TheBatteryReportDrawsItsChartsOffline)
{
    BatteryLog log (nullptr);
    const juce::int64 start = 1612368309000;

    for (int i = 0; i < 400; ++i)
        log.addSample (
            {90.0f - i * 0.1f, 300.0f, 4.1f - 0.001f * (float) i, (float) (120 + i % 30), i > 200, start + i * 1000});

    BatteryLog::GloveDetails glove;
    glove.serialNumber = "0042";
    const auto image = show (log.createHtml (glove, 85.5f, 12.0f), "battery-report-offline", 1800);
    ASSERT_TRUE (image.isValid());

    // Voltage, the current with its average, and the charging state.
    EXPECT_EQ (occurrences (document, "<polyline "), 4);
    EXPECT_TRUE (document.contains ("Zarvin Version:</b> 1.0.8"));
    expectNoIconNames();

    EXPECT_GT (OfflineBrowser::pixelsNear (image, juce::Colour (37, 205, 189)), 500) << "the voltage";
    EXPECT_GT (OfflineBrowser::pixelsNear (image, juce::Colour (255, 165, 0)), 500) << "the current";
    EXPECT_GT (OfflineBrowser::pixelsNear (image, juce::Colour (255, 105, 180)), 500) << "the charging state";
}
