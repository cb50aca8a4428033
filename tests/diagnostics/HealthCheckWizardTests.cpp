// The glove health check as a tester meets it: a real window under Xvfb, real clicks
// and keys from xdotool, and a fake glove board on 127.0.0.37 streaming the board's
// own OSC with known flex, IMU and battery behaviour. The saved results page is read
// back and opened in headless Chromium; every page and the report go to the gallery.

#include "FakeBoardGloveFixture.h"
#include "FakeNgimuBoard.h"
#include "OfflineBrowser.h"
#include "ReportPageSupport.h"
#include "core/DialogService.h"
#include "diagnostics/HealthCheckReport.h"
#include "diagnostics/views/HealthcheckBeginComponent.h"
#include "diagnostics/views/HealthcheckButtonTestComponent.h"
#include "diagnostics/views/HealthcheckLEDTestComponent.h"
#include "diagnostics/views/HealthcheckSaveResultsComponent.h"
#include "diagnostics/views/HealthcheckVibrationMotorTestComponent.h"
#include "diagnostics/views/NgimuGloveAnalysisComponent.h"
#include "diagnostics/views/NgimuGloveHealthcheckComponent.h"
#include "gloves/NgimuGlove.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

/** What the fake glove does: which flex sensor (as the board lists them, thumb first)
    never moves, and whether the gyroscope is noise. */
struct GloveBehaviour
{
    const char* name;
    int deadBoardSensor = -1;
    bool noisyGyroscope = false;
};

/** 50 bend and 50 IMU messages a second for 120 s: every live finger opens and closes once
    a second between 0.1 and 0.9; a dead sensor stays at 0.5. */
std::vector<OscMessage> gloveStream (const GloveBehaviour& behaviour)
{
    std::mt19937 noise (39);
    std::uniform_real_distribution<float> wild (-2000.0f, 2000.0f);
    std::vector<OscMessage> messages;

    for (int i = 0; i < 12000; ++i)
    {
        const float t = (float) (i / 2) / 50.0f;

        if (i % 2 == 0)
        {
            std::array<float, 8> bend{};
            for (int b = 0; b < 8; ++b)
                bend[(size_t) b] = b == behaviour.deadBoardSensor
                                       ? 0.5f
                                       : 0.5f + 0.4f * std::sin (juce::MathConstants<float>::twoPi * t + (float) b);
            messages.push_back (GloveMessages::bend (bend));
        }
        else
        {
            const float g = behaviour.noisyGyroscope ? 1.0f : 0.0f;
            messages.push_back (GloveMessages::sensors (
                {g * wild (noise), g * wild (noise), g * wild (noise), 0.0f, 0.0f, 1.0f, 0.3f, 0.0f, 0.4f}));
        }
    }

    return messages;
}

/** The rendered page's pixels that are not the white background, within a band of rows. */
int inkedPixels (const juce::Image& image, int fromRow, int toRow)
{
    int count = 0;
    for (int y = juce::jmax (0, fromRow); y < juce::jmin (image.getHeight(), toRow); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            if (image.getPixelAt (x, y).getBrightness() < 0.9f)
                ++count;
    return count;
}

/** Pixels of exactly this colour. */
int pixelsOfColour (const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getARGB() == colour.getARGB())
                ++count;
    return count;
}

class HealthCheckWizard : public FakeBoardGloveFixture
{
protected:
    HealthCheckWizard()
        : FakeBoardGloveFixture ("NGIMU 0039", 20039)
    {
    }

    void SetUp() override
    {
        FakeBoardGloveFixture::SetUp();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        FakeBoardGloveFixture::TearDown();
        folder.deleteRecursively();
    }

    void closeViews() override
    {
        delete window.getComponent();
        input::release();
    }

    void connectGlove (const juce::String& serial)
    {
        NgimuGloveHelpers::GloveInfo info;
        describeRightGlove (info, serial, "Right <Glove>");
        addGlove (info);
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (waitUntilConnected());
    }

    NgimuGloveHealthcheckComponent& wizard()
    {
        return *dynamic_cast<NgimuGloveHealthcheckComponent*> (window->getContentComponent());
    }

    template <typename Page>
    Page& page (int number)
    {
        return *dynamic_cast<Page*> (wizard().getPage (number));
    }

    /** Waits until the page is shown and has slid into place. */
    bool reachPage (int number, int timeoutMs = 20000)
    {
        return pumpUntil (
            [&]
            {
                auto* current = wizard().getCurrentPage();
                return current == wizard().getPage (number) && current->getX() == 0 &&
                       !juce::Desktop::getInstance().getAnimator().isAnimating (current);
            },
            timeoutMs);
    }

    void screenshot (juce::Component& c, const juce::String& name)
    {
        pumpFor (150);
        EXPECT_TRUE (input::saveToGallery (c, name, juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());
    }

    /** The colour the board was last told to show on its LED. */
    juce::Colour lastLedColour()
    {
        const auto sent = board->getReceived ("/glove/led");
        if (sent.empty() || sent.back().message.arguments.size() != 3)
            return {};
        const auto& a = sent.back().message.arguments;
        return juce::Colour ((juce::uint8) a[0].getInt(), (juce::uint8) a[1].getInt(), (juce::uint8) a[2].getInt());
    }

    /** Runs the whole check with real input and returns the saved page. */
    juce::String runHealthCheck (const GloveBehaviour& behaviour, const juce::String& tester, bool motorFelt)
    {
        const auto gallery = juce::String ("health-check-") + behaviour.name + "-";
        connectGlove ("0039-" + juce::String (behaviour.name));
        board->sendToComputer (GloveMessages::battery (87.5f, 200.0f, 3.9f, -90.0f, false));
        if (HasFatalFailure() || !pumpUntil ([&] { return glove()->getBoardBatteryLevel() > 0.0f; }))
        {
            ADD_FAILURE() << "the glove did not connect and report its battery";
            return {};
        }

        window = NgimuGloveHealthcheckComponent::showWindow (*glove());
        if (window == nullptr)
        {
            ADD_FAILURE() << "no window";
            return {};
        }
        EXPECT_EQ (window->getName(), "Glove Health Check");
        EXPECT_EQ (wizard().getBounds().getWidth(), 900);
        pumpUntil ([&] { return window->isShowing(); });
        pumpFor (300);

        // Page 0: the tester's name, then the timed start.
        auto& begin = page<Healthcheck::BeginComponent> (NgimuGloveHealthcheckComponent::beginPage);
        screenshot (begin, gallery + "0-begin");
        // The whole introduction shows, above the name field, and the buttons stay on the page.
        auto& introduction = begin.getIntroduction();
        EXPECT_LE (introduction.getTextHeight(), introduction.getHeight() - introduction.getBorder().getTopAndBottom());
        EXPECT_LE (introduction.getBottom(), begin.getNameField().getY());
        EXPECT_TRUE (begin.getLocalBounds().contains (begin.getBeginWithTimerButton().getBounds()));
        input::click (begin.getNameField());
        pumpUntil ([&] { return begin.getNameField().isBeingEdited(); });
        input::typeText (tester);
        input::pressKeys ({"Return"});
        pumpUntil ([&] { return begin.getNameField().getText() == tester; });
        streamer = std::make_unique<BoardStreamer> (*board, gloveStream (behaviour), 100.0);
        input::click (begin.getBeginWithTimerButton());

        // Page 1: live graphs for 60 ticks of 333 ms, then the LED test by itself.
        auto& flex = page<NgimuGloveAnalysisComponent> (NgimuGloveHealthcheckComponent::flexPage);
        if (!reachPage (NgimuGloveHealthcheckComponent::flexPage))
        {
            ADD_FAILURE() << "page not reached";
            return {};
        }
        pumpFor (2000);
        const auto firstFrame = flex.createComponentSnapshot (flex.getLocalBounds());
        EXPECT_TRUE (pumpUntil (
            [&] { return imagesDiffer (firstFrame, flex.createComponentSnapshot (flex.getLocalBounds())); }));
        screenshot (flex, gallery + "1-flex-sensors");
        // 60 ticks of 333 ms; a busy machine delays the page's timer.
        if (!reachPage (NgimuGloveHealthcheckComponent::ledPage, 150000))
        {
            ADD_FAILURE() << "the flex capture did not end; progress " << flex.getProgress();
            return {};
        }

        EXPECT_DOUBLE_EQ (flex.getProgress(), 1.0);

        // Page 2: name each colour the board was told to show; the fourth is "No Colour".
        auto& led = page<Healthcheck::LEDTestComponent> (NgimuGloveHealthcheckComponent::ledPage);
        screenshot (led, gallery + "2-led");

        for (int i = 0; i < 6; ++i)
        {
            const auto expected = led.getExpected()[(size_t) i];
            EXPECT_TRUE (pumpUntil ([&] { return lastLedColour() == expected; })) << i;

            if (i == 3)
                input::click (led.getNoColourButton());
            else
                input::click (
                    led.getSwatch ((int) (std::find (Healthcheck::LEDTestComponent::baseColours.begin(),
                                                     Healthcheck::LEDTestComponent::baseColours.end(), expected) -
                                          Healthcheck::LEDTestComponent::baseColours.begin())));

            pumpUntil ([&] { return led.getAnswers().size() == (size_t) i + 1; });
        }

        // Page 3: the glove's button, pressed twice; the first press counts.
        if (!reachPage (NgimuGloveHealthcheckComponent::buttonPage))
        {
            ADD_FAILURE() << "page not reached";
            return {};
        }
        EXPECT_EQ (lastLedColour(), juce::Colour (0xff000000)); // the LED is off again
        auto& button = page<Healthcheck::ButtonTestComponent> (NgimuGloveHealthcheckComponent::buttonPage);
        screenshot (button, gallery + "3-button");
        board->sendToComputer (GloveMessages::button (true));
        pumpUntil ([&] { return button.getIndicator().getToggleState(); });
        screenshot (button, gallery + "3-button-held");
        board->sendToComputer (GloveMessages::button (false));
        board->sendToComputer (GloveMessages::button (true));

        // Page 4: the motor pulses once a second until the question is answered.
        if (!reachPage (NgimuGloveHealthcheckComponent::motorPage))
        {
            ADD_FAILURE() << "page not reached";
            return {};
        }
        auto& motor = page<Healthcheck::VibrationMotorTestComponent> (NgimuGloveHealthcheckComponent::motorPage);
        screenshot (motor, gallery + "4-vibration-motor");
        input::click (motor.getBeginButton());
        EXPECT_TRUE (pumpUntil ([&] { return board->countReceived ("/glove/haptic/id") >= 3; }));
        screenshot (motor, gallery + "4-vibration-motor-asking");
        input::click (motorFelt ? motor.getYesButton() : motor.getNoButton());

        // Page 5: save, into the file the user chose; the window closes.
        if (!reachPage (NgimuGloveHealthcheckComponent::savePage))
        {
            ADD_FAILURE() << "page not reached";
            return {};
        }
        const auto pulses = board->countReceived ("/glove/haptic/id");
        for (const auto& pulse : board->getReceived ("/glove/haptic/id"))
            EXPECT_EQ (pulse.message.arguments.at (0).getInt(), 14);
        pumpFor (1500);
        EXPECT_EQ (board->countReceived ("/glove/haptic/id"), pulses); // the pulses stopped
        auto& save = page<Healthcheck::SaveResultsComponent> (NgimuGloveHealthcheckComponent::savePage);
        screenshot (save, gallery + "5-save");
        results = wizard().getResults();
        answers.answer = folder.getChildFile (juce::String ("results-") + behaviour.name + ".html");
        input::click (save.getSaveButton());
        EXPECT_TRUE (pumpUntil ([&] { return window == nullptr; }, 60000));
        EXPECT_TRUE (answers.requestTitles().contains ("Save Glove Health Check File"));
        EXPECT_TRUE (answers.notices.isEmpty()) << answers.notices.joinIntoString ("\n");
        return answers.answer.loadFileAsString();
    }

    /** The eight ranges of the range chart, by sensor index. */
    static std::vector<float> ranges (const juce::String& page)
    {
        std::vector<float> values;
        for (const auto& v : chartData (page, "sensor-range"))
            values.push_back (v.getFloatValue());
        return values;
    }

    /** Opens the saved page in headless Chromium, offline, and checks its text, tables and charts drew. */
    void renderInChromium (const juce::File& file, const juce::String& galleryName)
    {
        if (!OfflineBrowser::isInstalled())
        {
            std::cout << "[  SKIPPED ] chromium is not installed: the report is not rendered\n";
            return;
        }

        const auto png = folder.getChildFile (galleryName + ".png");
        const auto image = OfflineBrowser::picture (file, png, 1280, 4400);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 1280);
        // The heading and the two cards' text drew, and so did the LED tables: their grey
        // rows hold the circles of the colours shown and answered.
        EXPECT_GT (inkedPixels (image, 0, 150), 200);
        EXPECT_GT (inkedPixels (image, 150, 500), 500);
        EXPECT_GT (pixelsOfColour (image, juce::Colour (0xffaaaaaa)), 5000);
        EXPECT_GT (pixelsOfColour (image, juce::Colour (0xffff0000)), 500);
        EXPECT_GT (pixelsOfColour (image, juce::Colour (0xff0000ff)), 500);
        // The flex lines drew without the network.
        EXPECT_GT (OfflineBrowser::pixelsNear (image, juce::Colour (37, 205, 189)), 1000);

        const juce::File gallery (ZARVIN_GALLERY_DIR);
        gallery.createDirectory();
        EXPECT_TRUE (png.copyFileTo (gallery.getChildFile (galleryName + ".png")));
    }

    ReportSavingUser answers{1};
    DialogService::ScopedAnswerer dialogScope{answers};
    ScopedZarvinLookAndFeel lookAndFeel;
    juce::Component::SafePointer<juce::DialogWindow> window;
    HealthCheckResults results;
    juce::File folder = juce::File::createTempFile ("health-check");
};
} // namespace

TEST_F (HealthCheckWizard, AHealthyGloveReportsEveryFlexSensorMovingAndEveryPartAnswering)
{
    const auto page = runHealthCheck ({"healthy"}, "Ada <QA>", true);
    ASSERT_TRUE (page.isNotEmpty());
    EXPECT_TRUE (HealthCheckReport::isUnchanged (page));
    EXPECT_TRUE (page.contains ("\r\n"));

    // Every finger swung between 0.1 and 0.9.
    const auto range = ranges (page);
    ASSERT_EQ (range.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (range[(size_t) i], 0.8f, 0.02f) << i;

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (chartData (page, "line-chart-" + juce::String (i)).size(), 1000u) << i;

    EXPECT_TRUE (page.contains ("<b>Tested By:</b> Ada &lt;QA&gt;<br>"));
    EXPECT_TRUE (page.contains ("<b>Name:</b> Right &lt;Glove&gt;<br>"));
    EXPECT_TRUE (page.contains ("<b>Hand:</b> Right<br>"));
    EXPECT_TRUE (page.contains ("<b>Serial Number:</b> 0039-healthy<br>"));
    EXPECT_TRUE (page.contains ("<b>Connection Type:</b> WiFi<br>"));
    EXPECT_TRUE (page.contains ("<b>Battery Level:</b> 87.5%<br><br>"));
    EXPECT_TRUE (page.contains ("<p>Button Press Detected</p>"));
    EXPECT_TRUE (page.contains ("<p>Vibration Motor Detected</p>"));

    // Six colours shown and six answers, the fourth "No Colour".
    ASSERT_EQ (results.ledExpected.size(), 6u);
    ASSERT_EQ (results.ledObserved.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (results.ledObserved[i], i == 3 ? juce::Colour (0xff000000) : results.ledExpected[i]) << i;
    const auto observed = page.fromFirstOccurrenceOf ("<h5>Observed</h5>", false, false);
    EXPECT_TRUE (observed.upToFirstOccurrenceOf ("<h3>Button</h3>", false, false).contains ("#000000"));

    renderInChromium (answers.answer, "health-check-report-healthy");
}

TEST_F (HealthCheckWizard, ADeadFlexSensorShowsNoRange)
{
    // The board's fifth sensor from the thumb is the glove's "Middle (Distal)" (index 3).
    const auto page = runHealthCheck ({"dead-flex", 4}, "", false);
    ASSERT_TRUE (page.isNotEmpty());
    EXPECT_TRUE (HealthCheckReport::isUnchanged (page));

    const auto range = ranges (page);
    ASSERT_EQ (range.size(), 8u);
    for (int i = 0; i < 8; ++i)
        if (i == 3)
            EXPECT_EQ (range[(size_t) i], 0.0f);
        else
            EXPECT_NEAR (range[(size_t) i], 0.8f, 0.02f) << i;

    // Its time series is flat at the value it is stuck at.
    const auto series = chartData (page, "line-chart-3");
    ASSERT_EQ (series.size(), 1000u);
    EXPECT_EQ (series.back(), "0.5");
    EXPECT_TRUE (page.contains ("<b>Tested By:</b> Not Disclosed<br>"));
    EXPECT_TRUE (page.contains ("<p>Vibration Motor Not Detected</p>"));
    EXPECT_TRUE (page.contains ("<p>Button Press Detected</p>"));

    renderInChromium (answers.answer, "health-check-report-dead-flex");
}

TEST_F (HealthCheckWizard, ANoisyGyroscopeChangesNothingTheReportConcludes)
{
    // The check tests flex sensors, LED, button and motor only: a glove whose gyroscope
    // streams noise gets the same findings as a healthy one, and its IMU messages still
    // count in the packet rates.
    const auto page = runHealthCheck ({"noisy-gyroscope", -1, true}, "Bo", true);
    ASSERT_TRUE (page.isNotEmpty());
    EXPECT_TRUE (HealthCheckReport::isUnchanged (page));

    const auto range = ranges (page);
    ASSERT_EQ (range.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (range[(size_t) i], 0.8f, 0.02f) << i;

    EXPECT_TRUE (page.contains ("<p>Button Press Detected</p>"));
    EXPECT_TRUE (page.contains ("<p>Vibration Motor Detected</p>"));

    const auto rates = chartData (page, "connection-data");
    ASSERT_EQ (rates.size(), 60u);
    float highest = 0.0f;
    for (const auto& rate : rates)
        highest = juce::jmax (highest, rate.getFloatValue());
    EXPECT_GT (highest, 20.0f);
}
