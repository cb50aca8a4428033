// The generic OSC device's tile and inspector in a real window under Xvfb,
// driven with xdotool while an OSC program on 127.0.0.1 sends: the tile's
// icon lights while messages arrive, inputs are added, chosen, edited and
// deleted in the inspector, and the panel of the chosen input's kind shows
// its live values. Screenshots go to the gallery.

#include "OscDeviceFixture.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "gloves/GloveViewsFixture.h"
#include "inputdevices/OSCInterface.h"
#include "inputdevices/OscInterfaceIds.h"
#include "inputdevices/views/OSCInputDetailsPanel.h"
#include "inputdevices/views/OSCInterfaceComponent.h"
#include "inputdevices/views/OSCInterfaceEventPanel.h"
#include "inputdevices/views/OSCInterfaceInputPanel.h"
#include "inputdevices/views/OSCInterfaceMovementPanel.h"
#include "inputdevices/views/OSCInterfacePropertiesComponent.h"
#include "inputdevices/views/OSCInterfaceQualifierPanel.h"
#include "inputdevices/views/OSCInterfaceQualifierSetPanel.h"
#include "support/DesktopInput.h"
#include "support/MessageLoop.h"
#include "support/RepeatingSender.h"

#include <cmath>

using namespace zarvin::test;
using namespace OscInterfaceIds;

namespace
{
namespace input = DesktopInput;

constexpr int deviceId = 24777;

/** An OSC program sending a slow sine on "/fader" at about 100 messages a
    second, alone or each inside a bundle, as many programs send. */
std::unique_ptr<RepeatingSender> streamFader (int port, bool bundled = false)
{
    auto osc = std::make_shared<OscSender> (port);
    return std::make_unique<RepeatingSender> (std::chrono::milliseconds (10),
                                              [osc, bundled] (int i)
                                              {
                                                  OscMessage fader ("/fader");
                                                  fader.addFloat (0.5f + 0.45f * std::sin ((float) i * 0.08f));

                                                  if (!bundled)
                                                  {
                                                      osc->send (fader);
                                                      return;
                                                  }

                                                  OscBundle bundle;
                                                  bundle.elements.push_back (std::make_unique<OscMessage> (fader));
                                                  osc->send (bundle);
                                              });
}

class OscDeviceViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        port = findFreePortWithOffset (0);
        ASSERT_GT (port, 0);
        OSCInterface::registerDeviceType();
        manager = DeviceManager::getInstance();

        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, deviceType.toString(), nullptr);
        node.setProperty (DeviceIds::DeviceUniqueId, deviceId, nullptr);
        node.setProperty (ReceivePort, port, nullptr);
        auto set = node.getOrCreateChildWithName (OSCINPUTSET, nullptr);
        struct Definition
        {
            const char *address, *name;
            int type;
        };
        for (const auto& d :
             {Definition{"/fader", "Fader", 3}, Definition{"/pad", "Pad", 1}, Definition{"/button", "", 2}})
        {
            juce::ValueTree inputNode (OSCINPUT);
            inputNode.setProperty (AddressPattern, d.address, nullptr);
            inputNode.setProperty (InputName, d.name, nullptr);
            inputNode.setProperty (OscInterfaceIds::InputType, d.type, nullptr);
            inputNode.setProperty (Identifier, juce::String ("OSC_") + (d.address + 1), nullptr);
            set.appendChild (inputNode, nullptr);
        }
        root.getOrCreateChildWithName (ModelIds::DEVICEMANGER, nullptr).appendChild (node, nullptr);
        manager->loadDevices (root);
        ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == 1; }));
        ASSERT_TRUE (pumpUntil ([&] { return device() != nullptr && device()->getNumInputs() == 3; }));

        views = std::make_unique<GloveViewsWindow>();
        views->open (1);
        sender = std::make_unique<OscSender> (port);
    }

    void TearDown() override
    {
        stream.reset();
        views.reset();
        DeviceManager::deleteInstance();
        pumpFor (20);
    }

    std::shared_ptr<OSCInterface> device()
    {
        return std::dynamic_pointer_cast<OSCInterface> (manager->getDevice (deviceId));
    }
    juce::ValueTree inputSet() { return device()->getTree().getChildWithName (OSCINPUTSET); }
    OSCInterfaceComponent& tile() { return views->tile<OSCInterfaceComponent>(); }

    OSCInterfaceInspectorComponent& openInspector()
    {
        auto& inspector = views->openInspector<OSCInterfaceInspectorComponent> (tile());
        // One input set: chosen by itself, its three inputs listed.
        EXPECT_TRUE (
            pumpUntil ([&] { return inspector.getInputPanel().getInputList().getModel()->getNumRows() == 3; }));
        return inspector;
    }

    /** A real click on a row of the inspector's input list. */
    static void clickRow (OSCInterfaceInspectorComponent& inspector, int row)
    {
        auto& list = inspector.getInputPanel().getInputList();
        input::waitOutDoubleClick();
        input::clickIn (list, list.getRowPosition (row, true).reduced (4, 2));
    }

    int port = -1;
    DeviceManager* manager = nullptr;
    juce::ValueTree root{ModelIds::ZARVIN};
    std::unique_ptr<GloveViewsWindow> views;
    std::unique_ptr<OscSender> sender;
    std::unique_ptr<RepeatingSender> stream;
};
} // namespace

TEST (OscDeviceTileLayout, TheIconSitsAtTheBottomOfTheFreeBand)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        {200, 200, {15, 55, 170, 100}}, // as high as the band
        {100, 300, {15, 185, 70, 70}},  // as wide as the box, at the bottom of the band
        {100, 60, {15, 55, 70, 0}},     // no band left
        {20, 200, {15, 155, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (OSCInterfaceComponent::iconArea (c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST_F (OscDeviceViews, TheTileLightsWhileMessagesArriveAloneOrInBundles)
{
    tile().setSize (200, 200);
    pumpFor (200);
    EXPECT_FALSE (tile().showsReceiving());
    const auto quiet = GloveViewsWindow::snapshot (tile());

    for (const bool bundled : {false, true})
    {
        SCOPED_TRACE (bundled ? "bundles" : "messages");
        stream = streamFader (port, bundled);
        ASSERT_TRUE (pumpUntil ([this] { return tile().showsReceiving(); }, 5000));
        pumpFor (250);
        EXPECT_TRUE (imagesDiffer (quiet, GloveViewsWindow::snapshot (tile())));
        GloveViewsWindow::screenshot (tile(),
                                      bundled ? "osc-device-tile-receiving-bundles" : "osc-device-tile-receiving");

        // A second without messages: black again.
        stream.reset();
        ASSERT_TRUE (pumpUntil ([this] { return !tile().showsReceiving(); }, 5000));
    }
}

TEST_F (OscDeviceViews, ChoosingAnInputShowsItsDefinitionAndItsLiveValues)
{
    // The only input set is chosen by itself, and with it its first input, the fader.
    auto& inspector = openInspector();
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getDetailsPanel().getInput().isValid(); }));
    EXPECT_EQ (inspector.getSelectedInputId().toString(), "OSC_fader");
    EXPECT_EQ (inspector.getDetailsPanel().getAddressBox().getText(), "/fader");
    EXPECT_EQ (inspector.getDetailsPanel().getNameBox().getText(), "Fader");
    EXPECT_EQ (inspector.getDetailsPanel().getInputTypeBox().getText(), "Movement");
    EXPECT_TRUE (inspector.getMovementPanel().isVisible());
    EXPECT_FALSE (inspector.getEventPanel().isVisible());

    stream = streamFader (port);
    auto& graph = inspector.getMovementPanel().getGraph();
    ASSERT_TRUE (pumpUntil ([&] { return graph.getLatestValue() > 0.0f; }));
    const auto first = GloveViewsWindow::snapshot (graph);
    ASSERT_TRUE (pumpUntil ([&] { return imagesDiffer (first, GloveViewsWindow::snapshot (graph)); }));
    GloveViewsWindow::screenshot (GloveViewsWindow::inspectorHost(), "osc-device-inspector-movement");
    stream.reset();

    // The pad: an event panel whose graph takes each strength once.
    clickRow (inspector, 1);
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getSelectedInputId().toString() == "OSC_pad"; }));
    EXPECT_TRUE (inspector.getEventPanel().isVisible());
    EXPECT_FALSE (inspector.getMovementPanel().isVisible());
    auto& events = inspector.getEventPanel().getGraph();
    const auto hasStrength = [&events]
    {
        for (int i = 0; i < InputEventGraph::numValues; ++i)
            if (std::abs (events.getValue (i) - 0.8f) < 1e-6f)
                return true;
        return false;
    };
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            sender->sendFloats ("/pad", {0.8f});
            pumpFor (60);
            return hasStrength();
        }));
    GloveViewsWindow::screenshot (GloveViewsWindow::inspectorHost(), "osc-device-inspector-event");

    // The button, described by its address: the qualifier box lights for 1 and goes grey for 0.
    clickRow (inspector, 2);
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getSelectedInputId().toString() == "OSC_button"; }));
    EXPECT_TRUE (inspector.getQualifierPanel().isVisible());
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            sender->sendFloats ("/button", {1.0f});
            pumpFor (20);
            return inspector.getQualifierPanel().getState();
        }));
    GloveViewsWindow::screenshot (GloveViewsWindow::inspectorHost(), "osc-device-inspector-qualifier");
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            sender->sendFloats ("/button", {0.0f});
            pumpFor (20);
            return !inspector.getQualifierPanel().getState();
        }));
}

TEST_F (OscDeviceViews, InputsAreAddedEditedAndDeletedFromTheInspector)
{
    auto& inspector = openInspector();
    auto& list = inspector.getInputPanel().getInputList();

    // "+ input" adds a node with the defaults; the rebuilt inputs list it by its address.
    input::click (inspector.getAddInputButton());
    ASSERT_TRUE (pumpUntil ([&] { return list.getModel()->getNumRows() == 4; }));
    ASSERT_EQ (inputSet().getNumChildren(), 4);
    const auto added = inputSet().getChild (3);
    EXPECT_EQ (added[AddressPattern].toString(), "/address");
    EXPECT_EQ (inspector.getInputPanel().getInputModel().rows[3].text, "/address");

    // Typed into the details panel: the address goes straight into the node.
    clickRow (inspector, 3);
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getDetailsPanel().getInput() == added; }));
    input::waitOutDoubleClick();
    input::click (inspector.getDetailsPanel().getAddressBox());
    pumpFor (100);
    input::pressKeys ({"ctrl+a"});
    input::typeText ("/knob");
    input::pressKeys ({"Return"});
    ASSERT_TRUE (pumpUntil ([&] { return added[AddressPattern].toString() == "/knob"; }));

    // As a Qualifier Set the pair under the address names its items, and
    // the set's panel shows the item its messages choose.
    auto editable = added;
    editable.setProperty (OscInterfaceIds::InputType, 4, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getQualifierSetPanel().isVisible(); }));
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getDetailsPanel().getItemNamesBox().isVisible(); }));
    EXPECT_FALSE (inspector.getDetailsPanel().getInputSetBox().isVisible());
    const auto addedId = added[Identifier].toString();
    ASSERT_TRUE (pumpUntil ([&] { return device()->hasInput (addedId + "_3"); }));

    // The inspector listens again once the rebuilt inputs are announced: send until it hears.
    const auto showsAfterSending = [&] (int value, const juce::String& expected)
    {
        return pumpUntil (
            [&]
            {
                sender->send (messageWithInt ("/knob", value));
                pumpFor (20);
                return inspector.getQualifierSetPanel().getCurrentItemText() == expected;
            });
    };
    ASSERT_TRUE (showsAfterSending (1, " Item 2"));
    GloveViewsWindow::screenshot (GloveViewsWindow::inspectorHost(), "osc-device-inspector-qualifier-set");
    ASSERT_TRUE (showsAfterSending (9, "-"));

    // Its items are listed in a set of their own, named after the identifier
    // while the input has no name; choosing an item row chooses the whole set.
    auto& sets = inspector.getInputPanel().getInputSetList();
    ASSERT_EQ (sets.getModel()->getNumRows(), 2);
    input::waitOutDoubleClick();
    input::clickIn (sets, sets.getRowPosition (1, true).reduced (4, 2));
    const auto firstRowIs = [&] (const juce::String& text)
    {
        const auto& rows = inspector.getInputPanel().getInputModel().rows;
        return !rows.empty() && rows.front().text == text;
    };
    ASSERT_TRUE (pumpUntil ([&] { return firstRowIs ("Item 1"); }));
    EXPECT_EQ (list.getModel()->getNumRows(), 3);
    clickRow (inspector, 0);
    pumpFor (200);
    EXPECT_EQ (inspector.getSelectedInputId().toString(), addedId);
    EXPECT_EQ (inspector.getInputPanel().getSelectedInput(), added);
    EXPECT_TRUE (inspector.getQualifierSetPanel().isVisible());
    input::waitOutDoubleClick();
    input::clickIn (sets, sets.getRowPosition (0, true).reduced (4, 2));
    ASSERT_TRUE (pumpUntil ([&] { return firstRowIs ("Fader"); }));

    // The port box rebinds the device.
    const int newPort = findFreePortWithOffset (0);
    ASSERT_GT (newPort, 0);
    input::waitOutDoubleClick();
    input::click (inspector.getPortBox());
    pumpFor (100);
    input::pressKeys ({"ctrl+a"});
    input::typeText (juce::String (newPort));
    input::pressKeys ({"Return"});
    ASSERT_TRUE (pumpUntil ([&] { return device()->getBoundPort() == newPort; }));

    // The Delete key on the first row removes the fader's node; the details
    // panel is left with nothing selected.
    clickRow (inspector, 0);
    ASSERT_TRUE (pumpUntil ([&] { return inspector.getSelectedInputId().toString() == "OSC_fader"; }));
    input::pressKeys ({"Delete"});
    ASSERT_TRUE (pumpUntil ([&] { return inputSet().getNumChildren() == 3; }));
    EXPECT_FALSE (inputSet().getChildWithProperty (Identifier, "OSC_fader").isValid());
    ASSERT_TRUE (pumpUntil ([&] { return !device()->hasInput ("OSC_fader"); }));
    EXPECT_FALSE (inspector.getDetailsPanel().getInput().isValid());
    EXPECT_FALSE (inspector.getMovementPanel().isVisible());
    GloveViewsWindow::screenshot (GloveViewsWindow::inspectorHost(), "osc-device-inspector-after-delete");
}
