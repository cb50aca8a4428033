// The hand tracker's tile and inspector in a real window under Xvfb, driven
// with xdotool and fed by a scripted tracker. Screenshots go to the gallery.

#include "FakeHandTracker.h"
#include "devices/DeviceManagerFixture.h"
#include "gloves/GloveViewsFixture.h"

#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "inputdevices/LeapMotion.h"
#include "inputdevices/LeapMotionIds.h"
#include "inputdevices/views/HandPositionPanel.h"
#include "inputdevices/views/LeapMotionComponent.h"
#include "inputdevices/views/LeapMotionFlexPanel.h"
#include "inputdevices/views/LeapMotionPropertiesComponent.h"
#include "motion/views/PosturePanelComponent.h"
#include "support/RepeatingSender.h"
#include "ui/DrumHitPanelComponent.h"
#include "ui/OrientationPanelComponent.h"

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

constexpr int trackerId = 24682;

/** A camera picture: a brightness ramp from left to right. */
HandTracker::Image rampImage (int width, int height)
{
    std::vector<uint8_t> bytes ((size_t) (width * height));
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j)
            bytes[(size_t) (i * width + j)] = (uint8_t) (j * 255 / juce::jmax (1, width - 1));
    return HandTracker::Image (width, height, 1, std::move (bytes));
}

class LeapMotionViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LeapMotion::registerDeviceType();
        manager = DeviceManager::getInstance();

        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, LeapMotionIds::deviceType.toString(), nullptr);
        node.setProperty (DeviceIds::DeviceUniqueId, trackerId, nullptr);
        node.setProperty (DeviceIds::UserDeviceName, "Desk Tracker", nullptr);
        root.getOrCreateChildWithName (ModelIds::DEVICEMANGER, nullptr).appendChild (node, nullptr);
        manager->loadDevices (root);
        ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == 1; }));

        views = std::make_unique<GloveViewsWindow>();
        views->open (1);
    }

    void TearDown() override
    {
        deviceThreadRelease.signal();
        views.reset();
        DeviceManager::deleteInstance();
        pumpFor (20);
    }

    std::shared_ptr<LeapMotion> device()
    {
        return std::dynamic_pointer_cast<LeapMotion> (manager->getDevice (trackerId));
    }
    juce::ValueTree deviceNode() { return root.getChildWithName (ModelIds::DEVICEMANGER).getChild (0); }
    LeapMotionComponent& tile() { return views->tile<LeapMotionComponent>(); }

    static HandTracker::Frame handAt (HandTracker::Vector palm, float bend = 0.0f)
    {
        auto pose = FakeHandTracker::pose();
        pose.palmPosition = palm;
        pose.fingers = FakeHandTracker::fingersBentBy (bend);
        return FakeHandTracker::frameWith ({pose});
    }

    FakeHandTracker tracker;
    DeviceManager* manager = nullptr;
    // Ends a blockDeviceThread hold; outlives the manager's thread.
    juce::WaitableEvent deviceThreadRelease;
    juce::ValueTree root{ModelIds::ZARVIN};
    std::unique_ptr<GloveViewsWindow> views;
};

/** How many pixels of the tile's symbol strip are orange. */
int orangePixels (juce::Component& tile)
{
    const auto image = GloveViewsWindow::snapshot (tile);
    const auto area = LeapMotionComponent::getIconArea (tile.getWidth(), tile.getHeight());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) == juce::Colour (0xffffa500))
                ++count;
    return count;
}
} // namespace

TEST (LeapMotionTileLayout, TheSymbolFitsItsStrip)
{
    EXPECT_EQ (LeapMotionComponent::getIconArea (130, 150), juce::Rectangle<int> (25, 65, 80, 30));
    EXPECT_EQ (LeapMotionComponent::getIconArea (10, 10), juce::Rectangle<int> (25, 15, 0, 0));
}

TEST_F (LeapMotionViews, TheTileLightsWhileAHandIsTrackedAndNamesThePosture)
{
    // Nothing tracked yet: the tile names no posture.
    auto& t = tile();
    EXPECT_EQ (t.getPostureLabel().getText(), "No Hand Tracked");
    EXPECT_EQ (orangePixels (t), 0);
    GloveViewsWindow::screenshot (t, "leap-motion-tile-idle");

    tracker.deliver (handAt ({0.0f, 250.0f, 0.0f}));
    ASSERT_TRUE (pumpUntil ([&] { return device()->isTrackingHand(); }));
    ASSERT_TRUE (pumpUntil ([&] { return orangePixels (t) > 20; }));
    EXPECT_TRUE (pumpUntil ([&] { return t.getPostureLabel().getText() != "No Hand Tracked"; }));
    GloveViewsWindow::screenshot (t, "leap-motion-tile-tracking");

    // A frame without a hand darkens the symbol and says that nothing is tracked.
    tracker.deliver (FakeHandTracker::emptyFrame());
    ASSERT_TRUE (pumpUntil ([&] { return t.getPostureLabel().getText() == "No Hand Tracked"; }));
    ASSERT_TRUE (pumpUntil ([&] { return orangePixels (t) == 0; }));

    // A renamed posture shows under its new name when it is recognised on a tracked hand.
    tracker.deliver (handAt ({0.0f, 250.0f, 0.0f}));
    ASSERT_TRUE (pumpUntil ([&] { return orangePixels (t) > 20; }));
    pumpFor (200); // what the frame set has reached the tile
    deviceNode().setProperty (LeapMotionIds::postureName (1), "Flat Hand", nullptr);
    t.qualifierSetInputChanged ("PostureState", 1);
    EXPECT_EQ (t.getPostureLabel().getText(), "Flat Hand");
    t.qualifierSetInputChanged ("PostureState", 6);
    EXPECT_EQ (t.getPostureLabel().getText(), "Flat Hand");

    // The posture recognised last is not shown once the hand has gone.
    t.qualifierInputChanged ("IsTrackingHand", 0);
    EXPECT_EQ (t.getPostureLabel().getText(), "No Hand Tracked");
}

TEST_F (LeapMotionViews, TheInspectorFollowsTheHandAndChoosesWhichHand)
{
    // The inspector's panels listen to their inputs through jobs on the
    // "DeviceManager" thread, one job a pass: held up here, as a busy machine
    // may hold it, they land only after the hand's first frame has gone by.
    ASSERT_NO_FATAL_FAILURE (blockDeviceThread (*manager, deviceThreadRelease));
    auto& inspector = views->openInspector<LeapMotionInspectorComponent> (tile());
    ASSERT_NE (inspector.getFlexPanel(), nullptr);
    EXPECT_EQ (inspector.getHandLabel().getText(), "Hand");
    EXPECT_EQ (inspector.getHandBox().getText(), "Nearest");

    // The hand held still 400 mm up, to the right and towards the user,
    // fingers half bent; the tracker streams it about a hundred frames a second.
    const auto still = handAt ({100.0f, 400.0f, 100.0f}, juce::MathConstants<float>::halfPi / 2.0f);
    tracker.deliver (still);
    deviceThreadRelease.signal();
    auto stream = std::make_unique<RepeatingSender> (std::chrono::milliseconds (10),
                                                     [this, still] (int) { tracker.post (still); });

    // Flex input 13 is the last the inspector listens to.
    auto* position = inspector.getHandPositionPanel();
    const auto seen = [&]
    {
        juce::String text ("height ");
        text << position->height << ", left-to-right " << position->leftToRight << ", front-to-back "
             << position->frontToBack << ", pitch " << inspector.getOrientationPanel()->pitchBar.value << ", flex";
        for (int k = 0; k < LeapMotion::numFlexInputs; ++k)
            text << " " << inspector.getFlexPanel()->getFlexValue (k);
        return text.toStdString();
    };
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            return std::abs (position->height - 0.8f) < 1e-4f && std::abs (position->leftToRight - 0.75f) < 1e-4f &&
                   std::abs (position->frontToBack - 0.25f) < 1e-4f &&
                   std::abs (inspector.getFlexPanel()->getFlexValue (13) - 0.5f) < 1e-3f &&
                   std::abs (inspector.getOrientationPanel()->pitchBar.value - 0.5f) < 1e-4f;
        }))
        << seen();
    stream.reset();
    EXPECT_NEAR (position->leftToRight, 0.75f, 1e-4f);
    EXPECT_NEAR (position->frontToBack, 0.25f, 1e-4f);
    EXPECT_NEAR (inspector.getFlexPanel()->getFlexValue (13), 0.5f, 1e-3f);
    EXPECT_NEAR (inspector.getOrientationPanel()->pitchBar.value, 0.5f, 1e-4f);

    // An upward hit lights the fourth indicator.
    tracker.deliver (FakeHandTracker::moving ({0.0f, 700.0f, 0.0f}));
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getDrumHitPanel()->getHitLevel (3) > 0.0f; }));
    GloveViewsWindow::screenshot (inspector, "leap-motion-inspector");

    // Choosing "Left" in the header stores hand 2; the right hand is then not tracked.
    input::click (inspector.getHandBox());
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    pumpFor (300);
    input::pressKeys ({"Down", "Return"});
    ASSERT_TRUE (pumpUntil ([&] { return (int) deviceNode()[LeapMotionIds::HandToUse] == 2; }));
    tracker.deliver (handAt ({0.0f, 200.0f, 0.0f}));
    EXPECT_FALSE (device()->isTrackingHand());
    EXPECT_EQ (device()->getHandLetter(), 'L');
}

TEST_F (LeapMotionViews, ClicksOnTheFlexPanelStepThroughBarsAndCameras)
{
    auto& inspector = views->openInspector<LeapMotionInspectorComponent> (tile());
    auto& flex = *inspector.getFlexPanel();

    // Streamed until the flex panel, which may start listening after the first frame, shows it.
    auto frame = handAt ({0.0f, 250.0f, 0.0f}, juce::MathConstants<float>::halfPi);
    frame.imageList.images = {rampImage (64, 48), rampImage (32, 24)};
    {
        RepeatingSender stream (std::chrono::milliseconds (10), [this, frame] (int) { tracker.post (frame); });
        ASSERT_TRUE (pumpUntil ([&] { return flex.getFlexValue (0) > 0.99f; }));
    }
    pumpFor (200);
    const auto bars = GloveViewsWindow::snapshot (flex);

    // The title is not the panel's body.
    input::clickIn (flex, {10, 2, 10, 10});
    pumpFor (200);
    EXPECT_EQ (flex.getViewMode(), LeapMotionFlexPanel::flexBars);

    for (int expected : {1, 2, 0})
    {
        input::waitOutDoubleClick();
        input::clickIn (flex, {flex.getWidth() - 20, flex.getHeight() - 20, 5, 5});
        ASSERT_TRUE (pumpUntil ([&] { return flex.getViewMode() == expected; }));

        if (expected == 1)
        {
            // The picture's ramp runs dark to bright across the panel.
            pumpFor (300);
            const auto camera = GloveViewsWindow::snapshot (flex);
            const int y = flex.getHeight() - 15;
            EXPECT_LT (camera.getPixelAt (12, y).getBrightness(),
                       camera.getPixelAt (flex.getWidth() - 12, y).getBrightness());
            GloveViewsWindow::screenshot (flex, "leap-motion-flex-camera-1");
        }
    }

    pumpFor (200);
    EXPECT_EQ (GloveViewsWindow::snapshot (flex).getPixelAt (20, flex.getHeight() - 8),
               bars.getPixelAt (20, flex.getHeight() - 8));
    GloveViewsWindow::screenshot (flex, "leap-motion-flex-bars");
}

TEST_F (LeapMotionViews, PosturesRecordedWhileTheHandHoldsThemAreTrainedAndLightTheirButton)
{
    auto& inspector = views->openInspector<LeapMotionInspectorComponent> (tile());
    auto* panel = inspector.getPosturePanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getNumPostures(), LeapMotion::numPostures);
    EXPECT_EQ (panel->getWidth(), 240);
    auto& classifier = device()->getPostureClassifier();

    // The tracker streams a hand whose fingers are all bent by the posture's
    // angle (a little tremor on top), about a hundred frames a second.
    std::unique_ptr<RepeatingSender> stream;
    const auto hold = [&] (int posture)
    {
        const float bend = 0.5f * (float) posture;
        stream.reset();
        stream = std::make_unique<RepeatingSender> (
            std::chrono::milliseconds (10),
            [this, bend] (int i) {
                tracker.post (handAt ({0.0f, 250.0f, 0.0f}, bend + 0.01f * (float) (i % 5)));
            });
        // A finger joint bent by b radians gives the feature 0.25 + b / pi.
        const float feature = 0.25f + bend / juce::MathConstants<float>::pi;
        return pumpUntil ([&, feature] { return std::abs (classifier.getCurrentFeatures()[4] - feature) < 0.01f; });
    };

    // Hold each of three postures and click its button five times, then train.
    for (int posture = 0; posture < 3; ++posture)
    {
        ASSERT_TRUE (hold (posture)) << posture;

        for (int i = 0; i < 5; ++i)
        {
            input::click (*panel->getPostureButton (posture));
            input::waitOutDoubleClick();
        }

        ASSERT_TRUE (pumpUntil ([&] { return classifier.getNumExamples (posture) == 5; })) << posture;
        ASSERT_TRUE (pumpUntil ([&] { return panel->getPostureButton (posture)->getCountLabel().getText() == "5"; }));
    }

    EXPECT_FALSE (classifier.isTrained());
    input::click (panel->getTrainButton());
    ASSERT_TRUE (pumpUntil ([&] { return classifier.isTrained(); }));
    EXPECT_TRUE (panel->getTrainButton().getToggleState());
    EXPECT_EQ (deviceNode()[LeapMotionIds::PostureTrainingSet].toString(), classifier.getTrainingSet());

    // Each held posture lights its own button, in orange, and names itself on the tile.
    for (int posture : {1, 2, 0})
    {
        ASSERT_TRUE (hold (posture)) << posture;
        auto& button = *panel->getPostureButton (posture);
        ASSERT_TRUE (pumpUntil ([&] { return button.isCurrent(); })) << posture;
        ASSERT_TRUE (pumpUntil (
            [&] {
                return GloveViewsWindow::snapshot (button).getPixelAt (5, button.getHeight() / 2) ==
                       juce::Colour (0xffffa500);
            }));

        for (int other = 0; other < LeapMotion::numPostures; ++other)
            EXPECT_EQ (panel->getPostureButton (other)->isCurrent(), other == posture);

        ASSERT_TRUE (pumpUntil (
            [&] {
                return tile().getPostureLabel().getText() ==
                       deviceNode()[LeapMotionIds::postureName (posture)].toString();
            }))
            << posture;

        if (posture == 2)
            GloveViewsWindow::screenshot (GloveViewsWindow::inspectorHost(), "leap-motion-posture-panel-trained");
    }

    // Without a hand the tile says that nothing is tracked.
    stream.reset();
    tracker.deliver (FakeHandTracker::emptyFrame());
    ASSERT_TRUE (pumpUntil ([&] { return tile().getPostureLabel().getText() == LeapMotionComponent::noHandText; }));
}

TEST (LeapMotionPanels, BarsAndDotFollowTheirValues)
{
    ScopedZarvinLookAndFeel lookAndFeel;
    LeapMotionFlexPanel flex (0, {});
    const juce::Rectangle<int> content (0, 18, 250, 100);

    // Bars in groups of 2, 3, 3, 3, 3; a bar rises from the bottom.
    EXPECT_EQ (flex.getBarBounds (0, content).getX(), 8);
    EXPECT_EQ (flex.getBarBounds (1, content).getX(), 22);
    EXPECT_EQ (flex.getBarBounds (2, content).getX(), 46);
    EXPECT_EQ (flex.getBarBounds (0, content).getHeight(), 0);
    flex.setFlexValue (0, 1.0f);
    flex.setFlexValue (14, 1.0f);
    EXPECT_EQ (flex.getBarBounds (0, content).getHeight(), 60);
    EXPECT_EQ (flex.getBarBounds (0, content).getBottom(), 113);

    HandPositionPanel position;
    const juce::Rectangle<int> area (0, 18, 100, 100);
    EXPECT_EQ (position.getDotCentre (area), juce::Point<float> (50.0f, 18.0f + 5.0f + 7.0f + 0.5f * 76.0f));
    position.frontToBack = 1.0f;
    EXPECT_EQ (position.getDotCentre (area).y, 30.0f);

    // Narrower than the margins: nothing to draw, nothing negative.
    EXPECT_TRUE (flex.getBarBounds (5, {0, 0, 4, 4}).isEmpty());
}
