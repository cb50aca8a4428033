// The motion suit's tile and inspector in a real window under Xvfb, driven
// with xdotool: the tile's button starts the handshake with a fake streamer
// on 127.0.0.1, its frames move the tile's quality and the inspector's stick
// figure, and the inspector opens the connection statistics. Screenshots go
// to the gallery.

#include "FakeXsensSuit.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "gloves/GloveViewsFixture.h"
#include "inputdevices/XsensController.h"
#include "inputdevices/XsensIds.h"
#include "inputdevices/views/StickPersonPanel.h"
#include "inputdevices/views/XsensComponent.h"
#include "inputdevices/views/XsensPropertiesComponent.h"
#include "motion/views/PosturePanelComponent.h"
#include "platform/RuntimeEnvironment.h"
#include "support/DesktopInput.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"
#include "support/RepeatingSender.h"

#include <cmath>

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

constexpr int suitId = 31777;
constexpr int replyOffset = 3;
constexpr int leftHand = 17, rightHand = 18, head = 10, neck = 9, leftFoot = 5, rightFoot = 6;

/** A pose with identity orientations: the hands spread by `spread` along x,
    the neck and head above the hips. */
SuitFrame poseFrame (float spread)
{
    SuitFrame frame;
    frame.records[(size_t) neck].position = {0.0f, 0.5f, 0.0f};
    frame.records[(size_t) head].position = {0.0f, 0.6f, 0.0f};
    frame.records[(size_t) leftHand].position = {-spread, 0.2f, 0.0f};
    frame.records[(size_t) rightHand].position = {spread, 0.2f, 0.0f};
    return frame;
}

/** A whole-body pose: the feet `stance` apart and the hands `spread` apart, with a little sway. */
SuitFrame bodyFrame (float stance, float spread, int i)
{
    auto frame = poseFrame (spread + 0.005f * (float) (i % 3));
    frame.records[(size_t) leftFoot].position = {-stance, -0.9f, 0.0f};
    frame.records[(size_t) rightFoot].position = {stance + 0.005f * (float) (i % 4), -0.9f, 0.0f};
    return frame;
}

/** The text over the top of a panel. */
juce::String panelTitle (juce::Component& panel)
{
    for (auto* child : panel.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getY() == 0)
            return label->getText();

    return {};
}

/** The streamer sending frames at about 100 a second, the hands moving. */
std::unique_ptr<RepeatingSender> streamFrames (FakeXsensSuit& streamer, int port)
{
    return std::make_unique<RepeatingSender> (
        std::chrono::milliseconds (10), [&streamer, port] (int i)
        { streamer.sendFrame (poseFrame (0.4f + 0.3f * std::sin ((float) i * 0.05f)), port); });
}

class XsensViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        ASSERT_TRUE (streamer.isBound());
        receivePort = findFreePortWithOffset (replyOffset);
        ASSERT_GT (receivePort, 0);
        XsensController::registerDeviceType();
        host.xsensLinkPorts = XsensLinkPorts{streamer.getPort(), receivePort};
        streamer.answerHandshakes (receivePort, replyOffset);
        manager = DeviceManager::getInstance();

        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, XsensIds::deviceType.toString(), nullptr);
        node.setProperty (DeviceIds::DeviceUniqueId, suitId, nullptr);
        root.getOrCreateChildWithName (ModelIds::DEVICEMANGER, nullptr).appendChild (node, nullptr);
        manager->loadDevices (root);
        ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == 1; }));

        views = std::make_unique<GloveViewsWindow>();
        views->open (1);
    }

    void TearDown() override
    {
        stream.reset();
        views.reset();
        DeviceManager::deleteInstance();
        pumpFor (20);
        host.xsensLinkPorts.reset();
    }

    std::shared_ptr<XsensController> suit()
    {
        return std::dynamic_pointer_cast<XsensController> (manager->getDevice (suitId));
    }
    XsensComponent& tile() { return views->tile<XsensComponent>(); }
    int state() { return (int) tile().getConnectionButton().getConnectionStateValue().getValue(); }

    /** A real click on the tile's button, then frames until the suit has some. */
    void connectAndStream()
    {
        input::click (tile().getConnectionButton());
        ASSERT_TRUE (pumpUntil ([this] { return state() == 1; }, 20000));
        stream = streamFrames (streamer, receivePort + replyOffset);
        ASSERT_TRUE (pumpUntil ([this] { return suit()->getNumFramesReceived() > 10; }, 20000));
    }

    FakeXsensSuit streamer;
    int receivePort = -1;
    zarvin::test::EngineTestHost host;
    DeviceManager* manager = nullptr;
    juce::ValueTree root{ModelIds::ZARVIN};
    std::unique_ptr<GloveViewsWindow> views;
    std::unique_ptr<RepeatingSender> stream;
};
} // namespace

TEST (XsensTileLayout, TheIconTakesTheLowerPartOfTheTile)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        {100, 60, {13, 53, 74, 0}},     // a = 54, top = 50, nothing left below the gap
        {200, 200, {13, 53, 174, 104}}, // as high as the band below the gap
        {100, 300, {13, 183, 74, 74}},  // taller than wide: at the bottom of the free band
        {10, 10, {13, 7, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (XsensComponent::iconArea (c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST (XsensStickFigure, PointsMapOntoTheAreaWithYDownwards)
{
    const juce::Rectangle<int> area (10, 20, 101, 60);
    EXPECT_EQ (StickPersonPanel::mapToArea ({0.0f, 0.0f}, area), juce::Point<float> (60.0f, 50.0f));
    EXPECT_EQ (StickPersonPanel::mapToArea ({1.0f, 1.0f}, area), juce::Point<float> (110.5f, 80.0f));
    EXPECT_EQ (StickPersonPanel::mapToArea ({-1.0f, -1.0f}, area), juce::Point<float> (9.5f, 20.0f));
}

TEST_F (XsensViews, TheTileButtonConnectsAndShowsTheFrameRate)
{
    tile().setSize (200, 200);
    EXPECT_EQ (state(), 0);
    const auto before = GloveViewsWindow::snapshot (tile());

    connectAndStream();
    EXPECT_EQ (suit()->getReceivePort(), receivePort + replyOffset);

    // About 100 frames a second, of 50 for full quality.
    ASSERT_TRUE (pumpUntil ([this] { return tile().getConnectionButton().getConnectionQuality() > 0.5f; }, 20000));
    EXPECT_TRUE (imagesDiffer (before, GloveViewsWindow::snapshot (tile())));
    GloveViewsWindow::screenshot (tile(), "xsens-tile-connected");
}

TEST_F (XsensViews, TheInspectorFollowsTheBodyAndOpensTheStatistics)
{
    auto& inspector = views->openInspector<XsensInspectorComponent> (tile());
    auto* body = inspector.getStickPersonPanel();
    ASSERT_NE (body, nullptr);
    EXPECT_EQ (body->getPoint (StickPersonPanel::leftHand), juce::Point<float>());

    connectAndStream();

    // The left hand is left of the hips and up; the panel draws positive y downwards.
    ASSERT_TRUE (pumpUntil ([&] { return body->getPoint (StickPersonPanel::leftHand).x < -0.05f; }));
    EXPECT_NEAR (body->getPoint (StickPersonPanel::leftHand).y, -0.2f, 1e-4f);
    EXPECT_NEAR (body->getPoint (StickPersonPanel::neck).y, -0.5f, 1e-4f);
    // The head is drawn 0.1 above the neck, whatever the head record says.
    EXPECT_NEAR (body->getPoint (StickPersonPanel::head).y, -0.6f, 1e-4f);

    const auto first = GloveViewsWindow::snapshot (*body);
    ASSERT_TRUE (pumpUntil ([&] { return imagesDiffer (first, GloveViewsWindow::snapshot (*body)); }));
    GloveViewsWindow::screenshot (GloveViewsWindow::inspectorHost(), "xsens-inspector");

    input::click (inspector.getConnectionInfoButton());
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getConnectionInfoWindow() != nullptr; }));
    auto* window = dynamic_cast<juce::DialogWindow*> (inspector.getConnectionInfoWindow());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Connection Info - Xsens");
    GloveViewsWindow::screenshot (*window, "xsens-connection-info");
}

TEST_F (XsensViews, BothPosturePanelsTrainFromTheStreamedBodyAndLightTheRecognisedPostures)
{
    // Both posture panels and the figure side by side need more than the fixture's width.
    views->window->setSize (1100, 700);
    GloveViewsWindow::inspectorHost().setSize (1100, 300);
    auto& inspector = views->openInspector<XsensInspectorComponent> (tile());
    auto* lower = inspector.getLowerBodyPosturePanel();
    auto* upper = inspector.getUpperBodyPosturePanel();
    ASSERT_NE (lower, nullptr);
    ASSERT_NE (upper, nullptr);
    EXPECT_EQ (panelTitle (*lower), "Lower Body Posture");
    EXPECT_EQ (panelTitle (*upper), "Upper Body Posture");
    EXPECT_EQ (lower->getWidth(), 360);
    EXPECT_EQ (upper->getX(), lower->getRight() + 6);
    EXPECT_GT (inspector.getStickPersonPanel()->getX(), upper->getRight());

    input::click (tile().getConnectionButton());
    ASSERT_TRUE (pumpUntil ([this] { return state() == 1; }, 20000));

    auto& lowerClassifier = suit()->getLowerBodyClassifier();
    auto& upperClassifier = suit()->getUpperBodyClassifier();

    // Pose 0 stands with the feet together and the arms down; pose 1 wide with the arms spread.
    const float stances[] = {0.1f, 0.5f}, spreads[] = {0.2f, 0.8f};
    const auto hold = [&] (int pose)
    {
        const float stance = stances[pose], spread = spreads[pose];
        stream.reset();
        stream = std::make_unique<RepeatingSender> (
            std::chrono::milliseconds (10), [this, stance, spread] (int i)
            { streamer.sendFrame (bodyFrame (stance, spread, i), receivePort + replyOffset); });
        // Feature 12 of the lower body is the left foot's x, feature 18 of the upper body the left hand's.
        return pumpUntil (
            [&, stance, spread]
            {
                return std::abs (lowerClassifier.getCurrentFeatures()[12] + stance) < 0.02f &&
                       std::abs (upperClassifier.getCurrentFeatures()[18] + spread) < 0.02f;
            },
            20000);
    };

    for (int pose = 0; pose < 2; ++pose)
    {
        ASSERT_TRUE (hold (pose)) << pose;

        for (auto* panel : {lower, upper})
            for (int i = 0; i < 5; ++i)
            {
                input::click (*panel->getPostureButton (pose));
                input::waitOutDoubleClick();
            }

        ASSERT_TRUE (pumpUntil ([&] { return lowerClassifier.getNumExamples (pose) == 5; })) << pose;
        ASSERT_TRUE (pumpUntil ([&] { return upperClassifier.getNumExamples (pose) == 5; })) << pose;
    }

    // Each panel trains its own classifier and the suit stores each training set apart.
    input::click (lower->getTrainButton());
    ASSERT_TRUE (pumpUntil ([&] { return lowerClassifier.isTrained(); }));
    EXPECT_FALSE (upperClassifier.isTrained());
    input::click (upper->getTrainButton());
    ASSERT_TRUE (pumpUntil ([&] { return upperClassifier.isTrained(); }));
    EXPECT_EQ (suit()->getTree()[XsensIds::LowerBodyPostureTrainingSet].toString(), lowerClassifier.getTrainingSet());
    EXPECT_EQ (suit()->getTree()[XsensIds::UpperBodyPostureTrainingSet].toString(), upperClassifier.getTrainingSet());

    for (int pose : {1, 0})
    {
        ASSERT_TRUE (hold (pose)) << pose;

        for (auto* panel : {lower, upper})
        {
            auto& button = *panel->getPostureButton (pose);
            ASSERT_TRUE (pumpUntil ([&] { return button.isCurrent(); })) << pose;
            ASSERT_TRUE (pumpUntil (
                [&] {
                    return GloveViewsWindow::snapshot (button).getPixelAt (5, button.getHeight() / 2) ==
                           juce::Colour (0xffffa500);
                }));
            for (int other = 0; other < XsensController::numPostures; ++other)
                EXPECT_EQ (panel->getPostureButton (other)->isCurrent(), other == pose);
        }

        if (pose == 1)
            GloveViewsWindow::screenshot (GloveViewsWindow::inspectorHost(), "xsens-posture-panels-trained");
    }
}
