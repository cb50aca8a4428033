// The x-OSC glove's tile, inspector, data-rate window and connection settings
// in a real window under Xvfb, driven with xdotool, fed by a fake x-OSC board
// on 127.0.0.1 streaming its analogue inputs. Screenshots go to the gallery.

#include "FakeXoscBoard.h"
#include "GloveViewsFixture.h"
#include "core/DialogService.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "devices/views/DeviceComponentContainer.h"
#include "diagnostics/views/DeviceDataRateComponent.h"
#include "editors/devices/DeviceManagerComponent.h"
#include "gloves/XoscGlove.h"
#include "gloves/XoscGloveIds.h"
#include "gloves/views/XoscGloveComponent.h"
#include "gloves/views/XoscGloveDataRateComponent.h"
#include "gloves/views/XoscGlovePanelComponent.h"
#include "gloves/views/XoscGlovePropertiesComponent.h"
#include "platform/RuntimeEnvironment.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"
#include "ui/PropertiesContainerComponent.h"
#include "ui/UiTestSupport.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

// The id written into the device node and used again to look the glove up in the manager, so both
// must stay the same value.
constexpr int gloveId = 20005;

// Answers 1 to whatever question reaches DialogService while the fixture lives, so removing a
// device never waits for someone to press a button.
struct YesAnswers : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question&) override { return 1; }
};

/** The board's analogue inputs at 100 packets a second, the bend inputs (5-12) moving. */
class AnalogueStream
{
public:
    // The thread starts sending as soon as the object exists. It holds the board by reference, so
    // the board must outlive the stream; the port is copied.
    AnalogueStream (FakeXoscBoard& board, int appPort)
        : sender (
              [this, &board, appPort]
              {
                  for (int i = 0; !stopping; ++i)
                  {
                      // Inputs counted from one sit at indices from zero, so 5-12 are indices 4 to
                      // 11. The sine keeps them between 0.1 and 0.9, and adding k shifts each
                      // one's phase: at i = 0, index 4 is 0.5 + 0.4 * sin (0.4), about 0.66. The
                      // other eight stay at 0.2.
                      std::vector<float> values (16, 0.2f);
                      for (int k = 4; k < 12; ++k)
                          values[(size_t) k] = 0.5f + 0.4f * std::sin ((float) (i + k) * 0.1f);
                      board.sendAnalogue (values, appPort);
                      // The pause comes on top of the time spent sending, so the real rate lies
                      // somewhat below 100 a second. The tests therefore compare rates with wide
                      // limits.
                      std::this_thread::sleep_for (std::chrono::milliseconds (10));
                  }
              })
    {
    }

    // The flag must be set before the join, or the join would wait for a loop that never ends.
    // Without the join, destroying a running std::thread would terminate the program.
    ~AnalogueStream()
    {
        stopping = true;
        sender.join();
    }

private:
    // Written by the test's thread and read by the sender, hence atomic. It must stay declared
    // before the thread: members are initialised in this order, and the loop reads the flag at
    // once.
    std::atomic<bool> stopping{false};
    std::thread sender;
};

class XoscGloveViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        ASSERT_TRUE (board.isBound());
        board.answerPings (appPort, "127.0.0.1");
        XoscGlove::registerDeviceType();
        manager = DeviceManager::getInstance();
    }

    // The order matters: first the sending thread stops, then the window showing the devices goes,
    // then the manager that owns them. The last pump lets messages still queued by this run out.
    // Resetting an empty pointer does nothing, so a test that started no stream, or stopped early,
    // can end here too.
    void TearDown() override
    {
        stream.reset();
        views.reset();
        DeviceManager::deleteInstance();
        pumpFor (20);
    }

    // Describes one glove in the tree, has the manager load it, opens the views and waits for the
    // connection. A hand of 0 is the left, 1 the right. No stream runs yet when this returns; each
    // test starts its own when it needs one.
    void openWithGlove (int hand)
    {
        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, XoscGloveIds::deviceType.toString(), nullptr);
        node.setProperty (DeviceIds::DeviceUniqueId, gloveId, nullptr);
        node.setProperty (DeviceIds::UserDeviceName, "Left Veltro", nullptr);
        node.setProperty (XoscGloveIds::Hand, hand, nullptr);
        // The ports are only known at run time, so the glove has to take its address and both
        // ports from this node. The settings check later also relies on this starting as true.
        node.setProperty (XoscGloveIds::CustomConnectionData, true, nullptr);
        node.setProperty (XoscGloveIds::IPAddress, "127.0.0.1", nullptr);
        node.setProperty (XoscGloveIds::SendPort, board.getPort(), nullptr);
        node.setProperty (XoscGloveIds::ReceivePort, appPort, nullptr);
        root.getOrCreateChildWithName (ModelIds::DEVICEMANGER, nullptr).appendChild (node, nullptr);
        manager->loadDevices (root);
        ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == 1; }));

        views = std::make_unique<GloveViewsWindow>();
        views->open (1);
        ASSERT_TRUE (pumpUntil ([this] { return glove()->getBoard().isConnected(); }, 20000));
    }

    // Looked up afresh on each call, so no test keeps a shared pointer that would hold the glove
    // alive after its removal. The result is null if the id is gone or belongs to another type.
    std::shared_ptr<XoscGlove> glove() { return std::dynamic_pointer_cast<XoscGlove> (manager->getDevice (gloveId)); }
    XoscGloveComponent& tile() { return views->tile<XoscGloveComponent>(); }
    static juce::Image snapshot (juce::Component& c) { return GloveViewsWindow::snapshot (c); }
    static void screenshot (juce::Component& c, const juce::String& name) { GloveViewsWindow::screenshot (c, name); }
    XoscGloveInspectorComponent& openInspector() { return views->openInspector<XoscGloveInspectorComponent> (tile()); }

    // Members are destroyed in reverse order, so the stream goes before the board it sends
    // through, and the dialog scope before the answers it refers to.
    FakeXoscBoard board{0};
    int appPort = findFreePort();
    DeviceManager* manager = nullptr;
    juce::ValueTree root{ModelIds::ZARVIN};
    YesAnswers answers;
    DialogService::ScopedAnswerer dialogScope{answers};
    std::unique_ptr<GloveViewsWindow> views;
    std::unique_ptr<AnalogueStream> stream;
};
} // namespace

TEST_F (XoscGloveViews, TheTileDrawsItsHandAndFollowsTheStream)
{
    openWithGlove (0);
    EXPECT_FALSE (tile().showsRightHand());
    // The dot's expected place below, x 101 and y 103, is given in pixels for a tile of exactly
    // this size.
    tile().setSize (200, 200);
    EXPECT_EQ (tile().getLedDotBounds(), juce::Rectangle<int> (78 + 23, 68 + 35, 12, 12));
    // Lets the tile settle first, so that the difference found later comes from the stream and not
    // from opening or resizing.
    pumpFor (1200);
    const auto before = snapshot (tile());

    // 100 packets a second of 114 for full quality.
    stream = std::make_unique<AnalogueStream> (board, appPort);
    // 100 of 114 is about 0.88. The limit of 0.5 corresponds to 57 packets a second, which leaves
    // room for a slow machine.
    ASSERT_TRUE (pumpUntil ([this] { return tile().getConnectionButton().getConnectionQuality() > 0.5f; }, 20000));
    EXPECT_TRUE (imagesDiffer (before, snapshot (tile())));
    screenshot (tile(), "xosc-glove-tile-connected");

    // The hand changes: the tile draws the right hand with its dot on the other side.
    glove()->getTree().setProperty (XoscGloveIds::Hand, 1, nullptr);
    ASSERT_TRUE (pumpUntil ([this] { return tile().showsRightHand(); }));
    EXPECT_EQ (tile().getLedDotBounds(), juce::Rectangle<int> (78 - 9, 68 + 35, 12, 12));
}

TEST_F (XoscGloveViews, TheInspectorPollsTheGloveAndItsWindowsFollowTheStream)
{
    openWithGlove (0);
    auto& inspector = openInspector();
    auto* panelOfGlove = inspector.getGlovePanel();
    ASSERT_NE (panelOfGlove, nullptr);
    EXPECT_EQ (panelOfGlove->getHand(), 0);

    stream = std::make_unique<AnalogueStream> (board, appPort);
    ASSERT_TRUE (pumpUntil ([&] { return panelOfGlove->getConnectionButton().getConnectionQuality() > 0.5f; }, 20000));
    // Taken once the quality is already up, so a later difference shows the panel still redrawing
    // as the bend inputs move.
    const auto firstFrame = snapshot (*panelOfGlove);
    ASSERT_TRUE (pumpUntil ([&] { return imagesDiffer (firstFrame, snapshot (*panelOfGlove)); }));
    screenshot (GloveViewsWindow::inspectorHost(), "xosc-glove-inspector");
    expectWholeHandBesideItsButtons (*panelOfGlove);

    // The header's button opens the data rate window; its frames change as the rates come in.
    ASSERT_TRUE (input::clickUntil (inspector.getConnectionInfoButton(),
                                    [&] { return inspector.getConnectionInfoWindow() != nullptr; }));
    auto* infoWindow = dynamic_cast<juce::DialogWindow*> (inspector.getConnectionInfoWindow());
    ASSERT_NE (infoWindow, nullptr);
    EXPECT_EQ (infoWindow->getName(), "Connection Info - Left Veltro");
    auto* graph = dynamic_cast<DeviceDataRateComponent*> (infoWindow->getContentComponent());
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->getHeight(), 300);
    const auto first = snapshot (*graph);
    ASSERT_TRUE (pumpUntil ([&] { return imagesDiffer (first, snapshot (*graph)); }, 20000));
    screenshot (*graph, "xosc-data-rate-graph");

    // Ctrl + click on the panel's connection button shows the connection settings.
    XoscGloveDataRateComponent* settings = nullptr;
    // The box is its own window on the desktop, so the search goes through the desktop's
    // components rather than the inspector's children. Each failed cast sets settings back to null
    // and the search stops at the first match, so after success it points at the component found.
    ASSERT_TRUE (input::clickUntil (
        panelOfGlove->getConnectionButton(),
        [&]
        {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                    for (auto* child : box->getChildren())
                        if ((settings = dynamic_cast<XoscGloveDataRateComponent*> (child)) != nullptr)
                            return true;
            return false;
        },
        1, {"ctrl"}));
    EXPECT_EQ (settings->getHeight(), 324);
    EXPECT_TRUE (settings->getSendPortBox().isEditableOnSingleClick());
    EXPECT_FALSE (settings->getAddressBox().isEditableOnSingleClick());
    EXPECT_EQ (settings->getSendPortBox().getText(), juce::String (board.getPort()));
    input::click (settings->getCustomPortsButton());
    ASSERT_TRUE (pumpUntil ([&] { return !(bool) glove()->getTree()[XoscGloveIds::CustomConnectionData]; }));
    // The tree and the box are awaited separately, because the box may follow the property only
    // after further messages.
    ASSERT_TRUE (pumpUntil ([&] { return !settings->getSendPortBox().isEditableOnSingleClick(); }));
    EXPECT_FALSE (settings->getReceivePortBox().isEditableOnSingleClick());
    // The mouse away from the button it clicked, which draws its text lighter while under it.
    input::runTool ({"xdotool", "mousemove", "999", "699"});
    pumpFor (200);
    screenshot (*settings, "xosc-connection-settings");

    // Every label, box and button of the settings band reads at least 4.5:1, editable or not.
    const auto settingsImage = snapshot (*settings);
    int texts = 0;
    for (auto* child : settings->getChildren())
    {
        if (!child->isVisible() || child->getBounds().isEmpty())
            continue;
        ++texts;
        EXPECT_GE (textContrastIn (settingsImage, child->getBounds()), 4.5) << child->getBounds().toString();
    }
    // Without this count the loop would also pass if every child were hidden or empty and nothing
    // had been measured.
    EXPECT_EQ (texts, 7);

    // Removing the device closes its data rate window and the settings box still open.
    juce::Component::SafePointer<juce::Component> windowPointer (infoWindow);
    juce::Component::SafePointer<juce::Component> settingsBox (settings->getParentComponent());
    // Shows that the pointer starts out on a real box; a null one would make the wait below
    // succeed at once.
    ASSERT_NE (dynamic_cast<juce::CallOutBox*> (settingsBox.getComponent()), nullptr);
    stream.reset();
    // The removal takes no argument and acts on the current device, so the glove is made current
    // first.
    manager->selectDevice (glove()->getTree());
    ASSERT_TRUE (manager->removeCurrentDevice());
    ASSERT_TRUE (pumpUntil ([&] { return windowPointer == nullptr; }));
    ASSERT_TRUE (pumpUntil ([&] { return settingsBox == nullptr; }));
    ASSERT_TRUE (pumpUntil ([&] { return views->panel->getContainer().getNumTiles() == 0; }));
}

TEST_F (XoscGloveViews, TheLedColourBoxClosesWhenItsGloveIsRemoved)
{
    openWithGlove (0);
    auto& inspector = openInspector();
    auto* panelOfGlove = inspector.getGlovePanel();
    ASSERT_NE (panelOfGlove, nullptr);

    input::click (panelOfGlove->getLedButton());
    ASSERT_TRUE (pumpUntil ([&] { return panelOfGlove->getColourSelector() != nullptr; }));
    // The selector is the content of a call-out box, so its parent is the window whose deletion is
    // awaited below.
    juce::Component::SafePointer<juce::Component> colourBox (panelOfGlove->getColourSelector()->getParentComponent());
    ASSERT_NE (dynamic_cast<juce::CallOutBox*> (colourBox.getComponent()), nullptr);
    pumpFor (200);

    ASSERT_TRUE (manager->removeCurrentDevice());
    ASSERT_TRUE (pumpUntil ([&] { return colourBox == nullptr; }));
    EXPECT_EQ (GloveViewsWindow::inspectorHost().getCurrentInspector(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return views->panel->getContainer().getNumTiles() == 0; }));
}

//==============================================================================
// The data-rate window read as a person reads it: the rates of the board's stream,
// the lines to one scale, and the fixed time axis.
TEST_F (XoscGloveViews, TheDataRateWindowShowsTheRatesToScale)
{
    openWithGlove (0);
    auto* graph = GloveViewsWindow::openConnectionInfo<DeviceDataRateComponent> (openInspector());
    ASSERT_NE (graph, nullptr);
    // The reference stays valid after the temporary shared pointer is gone because the manager
    // keeps the glove loaded throughout this test.
    auto& rates = glove()->getRateIndicator();

    // Nothing yet: every line on the bottom of the plot, the scale 0.
    EXPECT_EQ (graph->getFullScale(), 0.0f);

    // The board's analogue inputs, about 100 packets a second, counted as flex packets.
    stream = std::make_unique<AnalogueStream> (board, appPort);
    // The lower limit waits out the climb from zero; the upper one would catch packets being
    // counted twice, at about 200.
    ASSERT_TRUE (pumpUntil ([&] { return rates.getRate (0) > 60.0f && rates.getRate (0) < 130.0f; }, 30000));

    // Picture, texts and rates are compared with each other below, so the message loop is not
    // pumped between reading them; a newer sample could make them disagree.
    const auto picture = snapshot (*graph);
    const auto texts = graph->getTexts();
    const int width = graph->getWidth();
    // The width left inside margins of 20 px on both sides: 492 for a window of 532.
    const int free = width - 40;

    ASSERT_EQ (texts.size(), 8u);
    EXPECT_EQ (texts[0].text, "Flex: " + juce::String (rates.getRate (0), 1) + "Hz");
    // At a width of 532 this label runs from x 392 to 512, and the IMU label ends where it starts.
    EXPECT_EQ (texts[0].area, juce::Rectangle<int> (free - 120 + 20, 12, 120, 26));
    EXPECT_EQ (texts[0].colour, juce::Colour (0xff25cfc2));
    EXPECT_EQ (texts[1].text, "IMU: 0.0Hz");
    EXPECT_EQ (texts[1].area.getRight(), free - 120 + 20);
    EXPECT_EQ (texts[2].text, "Total: " + juce::String (rates.getTotalRate(), 1) + "Hz");
    EXPECT_EQ (texts[2].colour, juce::Colour (0xffffa500));
    EXPECT_EQ (texts[2].area.getX(), 20);

    // Five fixed cells of a fifth of the axis each, "Now" at the right.
    const int cell = (int) ((float) free * 0.2f);
    const char* const axis[] = {"Now", "1 min ago", "2 mins ago", "3 mins ago", "4 mins ago"};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (texts[(size_t) (3 + i)].text, axis[i]);
        EXPECT_EQ (texts[(size_t) (3 + i)].area.getRight(), free + 20 - i * cell);
        EXPECT_EQ (texts[(size_t) (3 + i)].area.getWidth(), cell);
    }
    if (width == 532)
        EXPECT_EQ (cell, 98);

    // One scale, the highest total of the ring; the newest sample 510 px right of the
    // plot's start, as high as its share of it; the oldest (before the stream) on the bottom.
    const auto& total = rates.getTotalHistory();
    // Works the scale out again from the whole ring, independently of the graph. It is also the
    // divisor for the newest height, so the ring must hold a total above zero by now.
    float highest = 0.0f;
    for (const auto v : total.values)
        highest = juce::jmax (highest, v);
    EXPECT_FLOAT_EQ (graph->getFullScale(), highest);
    EXPECT_FLOAT_EQ (rates.getTotalRate(), rates.getRate (0) + rates.getRate (1));

    const auto plot = graph->getPlotArea();
    EXPECT_EQ (plot.getX(), 10);
    EXPECT_EQ (plot.getWidth(), width - 20);
    // y grows downwards, so the share is taken off the bottom: a total of 95 with a highest of 100
    // lies 95% of the plot's height above it.
    const auto newestY = (float) plot.getBottom() - rates.getTotalRate() / highest * (float) plot.getHeight();
    // Searches seven rows around the height, since rounding and smoothed edges can move or blend
    // the line. The colour limits surround the total's orange, 255, 165, 0, and leave some room
    // for blending. Rows outside the picture read as transparent black and do not match.
    const auto orangeAt = [&] (int x, float y)
    {
        for (int row = juce::roundToInt (y) - 3; row <= juce::roundToInt (y) + 3; ++row)
        {
            const auto pixel = picture.getPixelAt (x, row);
            if (pixel.getRed() > 200 && pixel.getGreen() > 120 && pixel.getGreen() < 210 && pixel.getBlue() < 90)
                return true;
        }
        return false;
    };
    // A curve 510 px wide covers offsets 0 to 509, so 509 is its last column and 515 must be free
    // of orange.
    EXPECT_TRUE (orangeAt (plot.getX() + 509, newestY)) << "newest at " << newestY;
    EXPECT_TRUE (orangeAt (plot.getX() + 20, (float) plot.getBottom())) << "oldest on the bottom";
    EXPECT_FALSE (orangeAt (plot.getX() + 515, newestY)) << "the curve is 510 px wide";
    screenshot (*graph, "xosc-data-rate-graph-streaming");
}
