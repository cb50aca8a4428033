// The mapping output node, its inspector page and the output editors as a
// performer meets them: a real window under Xvfb with the canvas and the
// inspector host, real clicks and typing from xdotool, and then the tree and
// what the outputs really send (OSC datagrams on a socket of the test, MIDI
// bytes at the virtual port's other end). Screenshots go to the gallery.

#include "../gloves/FakeXoscBoard.h"
#include "../outputs/MidiTestSupport.h"
#include "CanvasTestFixture.h"
#include "EditorWindowFixture.h"
#include "devices/DeviceIds.h"
#include "devices/views/ColourDeviceOutputComponents.h"
#include "devices/views/LEDFeedbackSummaryComponents.h"
#include "editors/outputs/DeviceFeedbackOutputComponent.h"
#include "editors/outputs/MIDIOutputComponent.h"
#include "editors/outputs/MappingOutputComponent.h"
#include "editors/outputs/MappingOutputPropertiesComponent.h"
#include "editors/outputs/OSCOutputComponent.h"
#include "editors/outputs/OutputKindViews.h"
#include "editors/outputs/SceneSwitchOutputComponent.h"
#include "editors/outputs/SpeechOutputComponent.h"
#include "gloves/DeviceOutputValue.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveIds.h"
#include "gloves/XoscGlove.h"
#include "gloves/XoscGloveIds.h"
#include "outputs/MidiOutputManager.h"
#include "outputs/OscDestinationManager.h"
#include "support/DesktopInput.h"
#include "support/EngineTestHost.h"
#include "support/PopupMenuInput.h"
#include "support/ScriptedUser.h"
#include "support/TestDevice.h"
#include "ui/Icons.h"
#include "ui/PropertiesContainerComponent.h"

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

/** A UDP socket on 127.0.0.1 at a port the OSC editor accepts (1024 to 65535). */
struct OscListener
{
    // Candidates start somewhere from 20000 to 39999, taken from the millisecond counter, and go
    // up by one until a bind succeeds. With the counter at 45123 the first try is 25123, and if
    // that port is taken, 25124. A port of 0 means not bound yet, which is also what ends the
    // loop.
    OscListener()
    {
        for (int candidate = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000); port == 0; ++candidate)
            if (socket.bindToPort (candidate, "127.0.0.1"))
                port = candidate;
    }

    /** The next datagram, waiting generously; empty when none came. */
    juce::MemoryBlock receive()
    {
        // waitUntilReady answers 1 when data is there, 0 on a timeout and -1 on an error, so the
        // last two both give the empty block. The wait is up to 20 seconds and does not run the
        // message loop: whatever the send needs from that loop must have happened before this
        // call.
        if (socket.waitUntilReady (true, 20000) != 1)
            return {};

        char buffer[2048];
        // The false makes the read return with the one datagram that arrived instead of waiting
        // for 2048 bytes. A failed read gives a negative size, which the next line turns into an
        // empty block.
        const auto size = socket.read (buffer, (int) sizeof (buffer), false);
        return size > 0 ? juce::MemoryBlock (buffer, (size_t) size) : juce::MemoryBlock();
    }

    // The false is JUCE's broadcast switch: the socket is for plain datagrams to one address.
    juce::DatagramSocket socket{false};
    int port = 0;
};

// Tests go from the screen to the model and back: real clicks reach the canvas and the inspector
// page, the editors write the project's ValueTree, and the test reads that tree through handles it
// holds on the same nodes. Mapping outputs 0, 1 and 2 come from the base fixture with one output
// each, so the helpers and tests wait for a child count of 2 to know that a new output has
// arrived, and find it as child 1.
class OutputEditorsWindowTest : public EditorWindowTest
{
protected:
    // The constructor runs before SetUp, so the output maker and the virtual MIDI port are in
    // place before the window is shown and before any output is added.
    OutputEditorsWindowTest()
    {
        // Outputs added from now on are the program's real ones.
        outputHost.setMaker ({});
        MidiOutputManager::getInstance()->createVirtualPort();
    }

    ~OutputEditorsWindowTest() override
    {
        // Both managers are singletons that outlive a test unless deleted here. Deleting them, and
        // emptying the glove finder that addNgimuGlove may have set, lets the next test begin with
        // none of this one's state.
        MidiOutputManager::deleteInstance();
        OscDestinationManager::deleteInstance();
        host.gloveFinder = {};
    }

    void SetUp() override { showEditorWindow ("Zarvin Output Editors Test", 500, {0, 0, 1300, 900}); }

    MappingOutputInspectorComponent* page()
    {
        // Null when no inspector is shown or when it is another kind of page. The page is looked
        // up at each call, so callers that click on to another node should ask again instead of
        // keeping an old pointer.
        return dynamic_cast<MappingOutputInspectorComponent*> (
            InspectorContainerComponent::getInstance()->getCurrentInspector().get());
    }

    /** Clicks the node of a mapping output and waits for its inspector page. */
    MappingOutputInspectorComponent& inspect (int output)
    {
        // EXPECT_ is used in the helpers that return something, here and below, because
        // GoogleTest's ASSERT_ macros return without a value and so compile only in void
        // functions.
        click (*canvas().getOutputNode (output));
        EXPECT_TRUE (pumpUntil ([this] { return page() != nullptr && page()->isShowing(); }));
        return *page();
    }

    /** Double-clicks a row of the output type list. */
    void chooseOutputType (MappingOutputInspectorComponent& inspector, int kind)
    {
        // The OutputKind value doubles as the row number in the type list. The row's position is
        // taken relative to the list as it is scrolled at present, then turned into the screen
        // coordinates that xdotool needs.
        auto& list = inspector.typePanel->listBox;
        // An earlier click close by in time would be counted together with the first press of this
        // double-click, so the double-click interval has to run out first. sendOnce waits for the
        // same reason.
        input::waitOutDoubleClick();
        input::doubleClickAt (list.localPointToGlobal (list.getRowPosition (kind, true).getCentre()));
        pumpFor (200);
    }

    /** Ctrl+Shift+double-click on a node: it sends its value once. */
    void sendOnce (int output)
    {
        // The point lies 60 pixels in from the node's right edge and 5 below its top, so it moves
        // with the node's width.
        auto& node = *canvas().getOutputNode (output);
        input::waitOutDoubleClick();
        // The modifier keys are really held down in the X server while the double-click happens.
        // They have to be released again afterwards, or every later click and keystroke would
        // arrive with Ctrl and Shift.
        input::runTool ({"xdotool", "keydown", "ctrl", "keydown", "shift"});
        input::doubleClickAt (node.localPointToGlobal (juce::Point<int> (node.getWidth() - 60, 5)));
        input::runTool ({"xdotool", "keyup", "shift", "keyup", "ctrl"});
        pumpFor (200);
    }

    /** Opens a combo box with a click and picks the item at a position with
        the keys; the menu opens on the selected item, and Down wraps round. */
    void pick (juce::ComboBox& box, int position)
    {
        const int count = box.getNumItems();
        const int current = box.getSelectedItemIndex();
        // With nothing selected the first Down lands on item 0, so position + 1 presses are
        // needed. Otherwise the distance is taken modulo the count: from item 5 to item 1 of 7, -4
        // % 7 is -4 in C++, plus 7 is 3, so three presses go 6, 0, 1. The added count is what
        // keeps the number from being negative. The box must hold its final items before this is
        // worked out.
        const int steps = current < 0 ? position + 1 : ((position - current) % count + count) % count;
        click (box);
        pumpFor (200);
        juce::StringArray keys;

        for (int i = 0; i < steps; ++i)
            keys.add ("Down");

        // Return is sent even with no Down before it: it then confirms the item already selected
        // and closes the menu, which would otherwise stay open over the window.
        keys.add ("Return");
        input::pressKeys (keys);
        pumpFor (300);
    }

    /** Adds an output node to a mapping output and shows it in the inspector, as a click on its row does. */
    OutputSettingsPanel& showNewOutput (int mappingOutputIndex, const juce::ValueTree& output)
    {
        // The page is opened first and the output appended to the tree afterwards, so the list has
        // to pick up the new child by itself. The mapping output must hold exactly one output
        // beforehand, since the wait is for two rows and the click goes to row 1.
        auto& inspector = inspect (mappingOutputIndex);
        outputs().getChild (mappingOutputIndex).appendChild (output, nullptr);
        auto& list = inspector.outputListPanel->list;
        EXPECT_TRUE (pumpUntil ([&] { return list.getNumRows() == 2; }));
        click (*list.getRow (1));
        EXPECT_TRUE (pumpUntil ([&] { return list.getSelectedIndex() == 1; }));
        // The settings panel follows the selected row through the message loop, so it needs a
        // moment more before a caller looks at its editor.
        pumpFor (100);
        return *inspector.settingsPanel;
    }

    /** Makes mapping output 0 a device feedback output and picks, as the user does,
        the device at a position of the device box (its id given) and the output at a
        position of its output box: the feedback node (the editor: shownFeedbackEditor). */
    juce::ValueTree chooseDeviceFeedback (int devicePosition, int deviceId, int numOutputs, int outputPosition)
    {
        // Position 0 of the device box is the device the base fixture brings, so a device added by
        // a test is at position 1. Mapping output 0 must still have its single first output when
        // this is called.
        auto& inspector = inspect (0);
        auto mappingOutput = outputs().getChild (0);
        chooseOutputType (inspector, OutputKind::deviceFeedback);
        EXPECT_TRUE (pumpUntil ([&] { return mappingOutput.getNumChildren() == 2; }));
        auto feedback = mappingOutput.getChild (1);
        auto& editor = *inspector.settingsPanel->getEditor<DeviceFeedbackOutputComponent>();
        // pick counts its key presses from the number of items, so the box has to be filled before
        // it is used. The same goes for the output box, whose items change with the device: hence
        // the wait for numOutputs below.
        EXPECT_TRUE (pumpUntil ([&] { return editor.isShowing() && editor.deviceBox.getNumItems() > devicePosition; }));

        pick (editor.deviceBox, devicePosition);
        EXPECT_TRUE (pumpUntil ([&] { return (int) feedback[OutputIds::DeviceUniqueId] == deviceId; }));
        EXPECT_TRUE (pumpUntil ([&] { return editor.outputBox.getNumItems() == numOutputs; }));

        pick (editor.outputBox, outputPosition);
        EXPECT_TRUE (pumpUntil (
            [&]
            {
                // The property check matters for output position 0: a missing OutputIndex reads as
                // 0 when cast to int, so the comparison alone would be true before anything had
                // been picked.
                return feedback.hasProperty (OutputIds::OutputIdentifier) &&
                       (int) feedback[OutputIds::OutputIndex] == outputPosition && editor.shownEditor != nullptr &&
                       editor.shownEditor->isShowing();
            }));
        // A ValueTree is a handle on shared data, so the node returned shows the caller whatever
        // the editors write into it later.
        return feedback;
    }

    /** The editor the inspector's device feedback editor shows. */
    DeviceOutputComponent* shownFeedbackEditor()
    {
        // Null when the inspector shows no mapping output page, and also when the feedback editor
        // has no output editor up. The pointer stays owned by the feedback editor, so callers only
        // borrow it.
        return page() != nullptr ? page()->settingsPanel->getEditor<DeviceFeedbackOutputComponent>()->shownEditor.get()
                                 : nullptr;
    }

    /** A glove on the fake board, and mapping output 0 driving its LED colour,
        chosen in the inspector's device feedback editor as the user does; the
        colour editor shown, or null. */
    ColourSelectorDeviceOutputComponent* showGloveLedColourOutput (FakeXoscBoard& board)
    {
        // Two ports link the glove and the fake board. The board answers pings to appPort, which
        // the glove node gets as its ReceivePort, and the glove's SendPort is the port the board
        // itself listens on. Swapping them would leave both sides talking to nobody.
        const int appPort = findFreePort();
        board.answerPings (appPort, "127.0.0.1");

        // The device type is registered before createDevice, which is given nothing but the node
        // and has to find the type by its DeviceType string.
        XoscGlove::registerDeviceType();
        juce::ValueTree gloveNode (ModelIds::DEVICE);
        gloveNode.setProperty (DeviceIds::DeviceType, XoscGloveIds::deviceType.toString(), nullptr)
            .setProperty (DeviceIds::DeviceUniqueId, 30001, nullptr)
            .setProperty (DeviceIds::UserDeviceName, "Left Glove", nullptr)
            .setProperty (XoscGloveIds::CustomConnectionData, true, nullptr)
            .setProperty (XoscGloveIds::IPAddress, "127.0.0.1", nullptr)
            .setProperty (XoscGloveIds::SendPort, board.getPort(), nullptr)
            .setProperty (XoscGloveIds::ReceivePort, appPort, nullptr);
        manager->createDevice (gloveNode);
        EXPECT_TRUE (pumpUntil ([this] { return manager->getDeviceIndex (30001) >= 0; }));

        // Device position 1 is the glove, which comes after the fixture's own device. It offers
        // four outputs, and position 0 is its LED colour.
        auto feedback = chooseDeviceFeedback (1, 30001, 4, 0);
        auto* shown = shownFeedbackEditor();
        EXPECT_EQ (feedback[OutputIds::DeviceIdentifier].toString(), XoscGloveIds::deviceType.toString());
        EXPECT_EQ (feedback[OutputIds::OutputIdentifier].toString(), "LEDColour");
        // Colours are stored as ARGB hex text: ff for opaque, then 25 red, cd green and bd blue.
        EXPECT_EQ (feedback[OutputIds::OutputValue].toString(), "ff25cdbd") << "the output's default value";
        // A null result means another kind of editor was shown. The failure is recorded here, and
        // callers still check the pointer themselves before using it.
        auto* colourEditor = dynamic_cast<ColourSelectorDeviceOutputComponent*> (shown);
        EXPECT_TRUE (colourEditor != nullptr && colourEditor->isShowing());
        return colourEditor;
    }

    /** A right NGIMU glove in the project, which finds no board: only its outputs matter here. */
    void addNgimuGlove()
    {
        NgimuGlove::registerDeviceType();
        // The finder is set before the glove is created, so it is there for the glove's first
        // search. It answers at once that nothing was found, which keeps the test off the network.
        // It captures nothing, so it cannot refer to a test object that is gone.
        host.gloveFinder = ([] (NgimuGlove& glove) { glove.gloveNotFound(); });
        juce::ValueTree gloveNode (ModelIds::DEVICE);
        gloveNode.setProperty (DeviceIds::DeviceType, NgimuGloveIds::deviceType.toString(), nullptr)
            .setProperty (DeviceIds::DeviceUniqueId, ngimuGloveId, nullptr)
            .setProperty (DeviceIds::UserDeviceName, "Right Glove", nullptr)
            .setProperty (NgimuGloveIds::Hand, 1, nullptr);
        manager->createDevice (gloveNode);
        EXPECT_TRUE (pumpUntil ([this] { return manager->getDeviceIndex (ngimuGloveId) >= 0; }));
    }

    /** The NGIMU glove's output at a position of its output box, chosen for mapping
        output 0 as the user does: its editor (null when another kind shows) and node. */
    template <typename Editor>
    Editor* showNgimuOutputEditor (int outputPosition, juce::ValueTree& feedback)
    {
        // The editor is the return value, so the node goes back through the reference parameter.
        // Assigning to it makes the caller's ValueTree refer to the project's node; it does not
        // copy the node's contents.
        addNgimuGlove();
        feedback = chooseDeviceFeedback (1, ngimuGloveId, numNgimuOutputs, outputPosition);
        return dynamic_cast<Editor*> (shownFeedbackEditor());
    }

    /** The editable text box of a slider. */
    static juce::Label* textBoxOf (juce::Slider& slider)
    {
        // JUCE builds a slider's text box as a child Label, and may build a new one when the
        // slider's style or look changes. Look it up just before typing instead of keeping the
        // pointer. Null means the slider has no text box.
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;

        return nullptr;
    }

    /** Shows the mapping output's node with its feedback output alone, as the canvas
        shows a node of one output: the summary in it, once painted (or null). */
    juce::Component* showSummaryOnTheCanvas()
    {
        // Child 0 is the output the mapping output started with. Once it is gone the feedback
        // output moves from index 1 to index 0, so handles to the node stay good but indexes taken
        // earlier do not.
        outputs().getChild (0).removeChild (0, nullptr);
        auto* node = canvas().getOutputNode (0);
        EXPECT_TRUE (
            pumpUntil ([&] { return node->deviceOutputEditor != nullptr && node->deviceOutputEditor->isShowing(); }));
        pumpFor (200);
        return node->deviceOutputEditor.get();
    }

    // The component paints itself into an image, so other windows cannot cover it, and pixel (0,
    // 0) is the component's own top left corner.
    static juce::Image snapshot (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds()); }

    /** Whether any pixel of the area is nearly black (text or an outline drawn in black). */
    static bool hasBlackInk (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Brightness is the largest of the three colour channels divided by 255, so a pixel counts
        // when red, green and blue are all 63 or less: 63 / 255 is 0.247, 64 / 255 is 0.251. The
        // area must lie inside the image, because getPixelAt gives transparent black outside it,
        // which would count as ink. An empty area gives false.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() < 0.25f)
                    return true;

        return false;
    }

    // Each device a test adds has its own unique id: 30001 for the x-OSC glove, 30002 for this one
    // and 30003 for the plain test device. Lookups go by this id and not by the position in the
    // list.
    static constexpr int ngimuGloveId = 30002;
    // The output box must show this many entries before pick may count in it. The tests below use
    // position 2 for the flash, 4 for the gradient and 5 for the vibration pattern.
    static constexpr int numNgimuOutputs = 7;
};
} // namespace

TEST_F (OutputEditorsWindowTest, ANodeShowsItsOutputsAndItsInspectorOnAClick)
{
    // Nothing but the node is clicked here, so whatever the page shows comes from its own first
    // selection. The child count at the end catches an editor that would add to the project just
    // by being shown.
    auto& inspector = inspect (0);
    auto mappingOutput = outputs().getChild (0);

    EXPECT_EQ (inspector.outputListPanel->list.getNumRows(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return inspector.settingsPanel->currentEditor != nullptr; }))
        << "the first output is shown without a click";
    EXPECT_EQ (inspector.settingsPanel->currentEditor, inspector.settingsPanel->getEditor<MIDIOutputComponent>());
    EXPECT_EQ (inspector.settingsPanel->caption.getText(), "MIDI Message");
    EXPECT_EQ (mappingOutput.getNumChildren(), 1) << "showing writes nothing";
    screenshot ("output-inspector-midi");
}

TEST_F (OutputEditorsWindowTest, ANodeShowsItsOutputsTextWholeBesideItsName)
{
    auto mappingOutput = outputs().getChild (2);
    auto& node = *canvas().getOutputNode (2);
    // Channel 16 and number 127 are the highest MIDI allows and have the most digits, so they make
    // the message text about as wide as it can get.
    const juce::ValueTree kinds[] = {
        juce::ValueTree (OutputIds::GLOBALMUTEOUTPUT),
        juce::ValueTree (OutputIds::MIDIOUTPUT,
                         {{OutputIds::MessageType, 2}, {OutputIds::Channel, 16}, {OutputIds::MIDINumber, 127}}),
        juce::ValueTree (OutputIds::SYSTEMCONTROLOUTPUT, {{OutputIds::Action, "KeynotePreviousSlide"}}),
    };

    for (auto output : kinds)
    {
        // The old output is removed before the new one is added, so the node goes through having
        // no outputs in every round and ends with exactly one.
        mappingOutput.removeAllChildren (nullptr);
        mappingOutput.appendChild (output, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return node.descriptionLabel.getText() == OutputKindViews::getText (output); }));
        pumpFor (50);
        EXPECT_TRUE (textFitsOnOneLine (node.descriptionLabel)) << node.descriptionLabel.getText();
        EXPECT_TRUE (node.getLocalBounds().contains (node.descriptionLabel.getBounds()));
        // The name is optional for a node of one output. Where it is shown, the text has to end at
        // or before the name's left edge; both are measured in the node's coordinates.
        if (node.nameLabel != nullptr && node.nameLabel->isVisible())
            EXPECT_LE (node.descriptionLabel.getRight(), node.nameLabel->getX());
        if (output.hasType (OutputIds::GLOBALMUTEOUTPUT))
            screenshot ("output-node-global-mute");
    }
}

TEST_F (OutputEditorsWindowTest, AnOscOutputChosenFromTheTypeListSendsWhatItsEditorWasGiven)
{
    // The listener is bound before anything is sent, so the datagram waits in the socket's buffer
    // until receive() fetches it.
    OscListener listener;
    ASSERT_NE (listener.port, 0);

    auto& inspector = inspect (0);
    auto mappingOutput = outputs().getChild (0);
    chooseOutputType (inspector, OutputKind::osc);

    ASSERT_TRUE (pumpUntil ([&] { return mappingOutput.getNumChildren() == 2; }));
    auto osc = mappingOutput.getChild (1);
    EXPECT_TRUE (osc.hasType (OutputIds::OSCOUTPUT));

    auto& settings = *inspector.settingsPanel;
    ASSERT_TRUE (pumpUntil ([&] { return settings.currentEditor == settings.getEditor<OSCOutputComponent>(); }));
    EXPECT_EQ (inspector.outputListPanel->list.getSelectedIndex(), 1);
    auto& editor = *settings.getEditor<OSCOutputComponent>();
    // The address text is also the sign that the editor has taken up the new node. Typing before
    // that could be overwritten by the defaults when they arrive.
    ASSERT_TRUE (pumpUntil ([&] { return editor.addressBox.getText() == "/address"; }))
        << "the model's defaults reach the editor";

    typeInto (editor.addressBox, "/fader 3 $");
    EXPECT_EQ (osc[OutputIds::AddressPattern].toString(), "/fader 3 $");
    typeInto (editor.portBox.label, juce::String (listener.port));
    EXPECT_EQ ((int) osc[OutputIds::SendPort], listener.port);
    screenshot ("output-editor-osc");

    // In the typed pattern, 3 is a fixed argument that goes out as an integer, and $ is where the
    // mapping output's value goes in, here as a float.
    sendOnce (0);
    const auto datagram = listener.receive();

    // "/fader", ",if", 3, then the mapping output's value 1.0f, all big-endian.
    const uint8_t expected[] = {'/', 'f', 'a', 'd', 'e', 'r', 0,    0,    ',',  'i',
                                'f', 0,   0,   0,   0,   3,   0x3f, 0x80, 0x00, 0x00};
    // OSC pads its strings with zeros to a multiple of four bytes: "/fader" takes 8, ",if" takes
    // 4, and the two arguments 4 each, 20 in all. The size is asserted first so that memcmp stays
    // within the received block.
    ASSERT_EQ (datagram.getSize(), sizeof (expected));
    EXPECT_EQ (std::memcmp (datagram.getData(), expected, sizeof (expected)), 0);
}

TEST_F (OutputEditorsWindowTest, AnAddressWithoutSlashOrAPortOutOfRangeIsRefusedAndTheStoredOneStays)
{
    auto& inspector = inspect (0);
    auto mappingOutput = outputs().getChild (0);
    chooseOutputType (inspector, OutputKind::osc);
    ASSERT_TRUE (pumpUntil ([&] { return mappingOutput.getNumChildren() == 2; }));
    auto osc = mappingOutput.getChild (1);
    auto& editor = *inspector.settingsPanel->getEditor<OSCOutputComponent>();
    ASSERT_TRUE (pumpUntil ([&] { return editor.isShowing() && editor.addressBox.getText() == "/address"; }));

    // A refused address has two sides: the tree keeps the old one, and the text box goes back to
    // it, so the user does not see an address that is not in use.
    typeInto (editor.addressBox, "fader 3");
    EXPECT_EQ (osc[OutputIds::AddressPattern].toString(), "/address");
    EXPECT_EQ (editor.addressBox.getText(), "/address");

    // Ports run from 1024 to 65535: SuperCollider's 57120 is one. A refused port says why in a
    // call-out, which a click elsewhere closes.
    const auto callOutOpen = []
    {
        // A call-out box is a top-level window on the desktop and not a child of the editor, so
        // the desktop's components are searched.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)) != nullptr)
                return true;
        return false;
    };

    // The rows build on each other and must stay in this order. The stored port starts at 9000 and
    // survives 80 and 65536; 57120 and 65535 are taken; 1023 is then refused, so 65535 from the
    // row before is still there.
    for (const auto& [typed, stored] : {std::pair{"80", 9000}, std::pair{"65536", 9000}, std::pair{"57120", 57120},
                                        std::pair{"65535", 65535}, std::pair{"1023", 65535}})
    {
        typeInto (editor.portBox.label, typed);
        EXPECT_EQ ((int) osc[OutputIds::SendPort], stored) << typed;

        // A row whose stored number differs from the typed one is a refusal: 80 against 9000 is,
        // 57120 against 57120 is not. Only then is there a call-out to wait for and to close.
        if (stored != juce::String (typed).getIntValue())
        {
            ASSERT_TRUE (pumpUntil (callOutOpen)) << typed;
            // The click goes into a 4 by 4 pixel area near the inspector's bottom right corner,
            // away from the port box. The wait after it keeps the click from joining the next
            // row's click into a double-click.
            input::clickIn (inspector, {inspector.getWidth() - 12, inspector.getHeight() - 12, 4, 4});
            ASSERT_TRUE (pumpUntil ([&] { return !callOutOpen(); })) << typed;
            input::waitOutDoubleClick();
        }
    }
}

TEST_F (OutputEditorsWindowTest, AMidiOutputEditedInItsEditorSendsThatMessageAtThePort)
{
    // The reader sits at the other end of the virtual port the fixture made, and listens before
    // the message is sent.
    PortReader reader{zarvin::platform::MonotonicClock::getSystemClock()};
    auto& inspector = inspect (1);
    auto mappingOutput = outputs().getChild (1);
    chooseOutputType (inspector, OutputKind::midi);
    ASSERT_TRUE (pumpUntil ([&] { return mappingOutput.getNumChildren() == 2; }));
    auto midi = mappingOutput.getChild (1);

    auto& editor = *inspector.settingsPanel->getEditor<MIDIOutputComponent>();
    ASSERT_TRUE (pumpUntil ([&] { return inspector.outputListPanel->list.getSelectedIndex() == 1; }));
    ASSERT_TRUE (pumpUntil ([&] { return editor.isShowing() && editor.numberLabel.getText() == "CC Number"; }))
        << "the new output's Control Change default is shown";

    typeInto (editor.channelBox.label, "5");
    typeInto (editor.numberBox.label, "7");
    EXPECT_EQ ((int) midi[OutputIds::Channel], 5);
    EXPECT_EQ ((int) midi[OutputIds::MIDINumber], 7);
    // Controller 7 has a name of its own and is one of those the editor warns about; both labels
    // follow the number just typed.
    EXPECT_TRUE (pumpUntil ([&] { return editor.controllerNameLabel.getText() == "Volume (coarse)"; }));
    EXPECT_TRUE (editor.controllerWarning.isVisible());

    typeInto (editor.channelBox.label, "17");
    EXPECT_EQ ((int) midi[OutputIds::Channel], 5) << "a channel outside 1 to 16 is refused";
    screenshot ("output-editor-midi-cc");

    sendOnce (1);
    ASSERT_TRUE (reader.waitFor (1));
    // 0xB4 is Control Change (0xB0) on channel 5, since MIDI counts channels from 0 on the wire:
    // 0xB0 + 5 - 1. Then come controller 7 and the value 2. The 4 also shows that the refused
    // channel 17 had no effect on what is sent.
    EXPECT_EQ (reader.bytes().front(), (std::vector<uint8_t>{0xB4, 7, 2}));
}

TEST_F (OutputEditorsWindowTest, RemovingOutputsFromTheListWithBackspaceFollowsTheSelection)
{
    auto& inspector = inspect (2);
    auto mappingOutput = outputs().getChild (2);
    // After these two lines the list holds the first output, the global mute at index 1 and the
    // device feedback at index 2. The rest of the test relies on that order.
    chooseOutputType (inspector, OutputKind::globalMute);
    chooseOutputType (inspector, OutputKind::deviceFeedback);
    ASSERT_TRUE (pumpUntil ([&] { return mappingOutput.getNumChildren() == 3; }));

    auto& list = inspector.outputListPanel->list;
    click (*list.getRow (1));
    ASSERT_TRUE (pumpUntil ([&] { return list.getSelectedIndex() == 1; }));
    // The settings panel follows the selection on the message loop.
    EXPECT_TRUE (pumpUntil ([&] { return inspector.settingsPanel->currentEditor == nullptr; }))
        << "a global mute output has no editor";
    screenshot ("output-list-three-outputs");

    // No row is clicked between the two Backspaces. The second one works because the list keeps
    // the keyboard focus and selects the row that moved up from index 2 to index 1.
    input::pressKeys ({"BackSpace"});
    ASSERT_TRUE (pumpUntil ([&] { return mappingOutput.getNumChildren() == 2; }));
    EXPECT_TRUE (mappingOutput.getChild (1).hasType (OutputIds::DEVICEFEEDBACKOUTPUT));
    EXPECT_TRUE (pumpUntil ([&] { return list.getSelectedIndex() == 1; })) << "the former third is selected";

    input::pressKeys ({"BackSpace"});
    ASSERT_TRUE (pumpUntil ([&] { return mappingOutput.getNumChildren() == 1; }));
    // Deleting the last row leaves nothing selected instead of falling back to row 0, so a further
    // Backspace would not go on to delete the remaining output.
    EXPECT_EQ (list.getSelectedIndex(), -1);
}

TEST_F (OutputEditorsWindowTest, TheExpandButtonShowsOneRowPerOutputUnderTheNode)
{
    auto mappingOutput = outputs().getChild (0);
    // The outputs are put straight into the tree, without the type list, so the node on the canvas
    // has to follow changes that did not start in the inspector. The OSC node has no properties,
    // yet its row below reads "/address", the default.
    mappingOutput.appendChild (juce::ValueTree (OutputIds::OSCOUTPUT), nullptr);
    mappingOutput.appendChild (juce::ValueTree (OutputIds::GLOBALMUTEOUTPUT), nullptr);
    auto* node = canvas().getOutputNode (0);
    ASSERT_TRUE (pumpUntil (
        [&] {
            // The expand button is made only when a node needs it, so the pointer is checked
            // before its visibility.
            return node->expandButton != nullptr && node->expandButton->isVisible() && node->shownKindIcons.size() == 3;
        }));
    EXPECT_TRUE (node->overviews.isEmpty()) << "a folded node makes no rows";

    click (*node->expandButton);
    ASSERT_TRUE (pumpUntil ([&] { return (bool) mappingOutput[ModelIds::ViewIsExpanded]; }));
    // The tree property comes first and the rows follow from it, so the two are awaited in that
    // order.
    ASSERT_TRUE (pumpUntil ([&] { return node->overviews.size() == 3 && node->overviews[2]->isShowing(); }));
    EXPECT_EQ (node->overviews[1]->label.getText(), "/address");
    screenshot ("output-node-expanded");

    // A click on a row shows the node's inspector with that output selected.
    click (*node->overviews[1]);
    ASSERT_TRUE (pumpUntil ([this] { return page() != nullptr; }));
    EXPECT_TRUE (pumpUntil ([this] { return page()->outputListPanel->list.getSelectedIndex() == 1; }));

    // Backspace on the focused row deletes its output; the node folds at one output.
    click (*node->overviews[1]);
    // The row clicked just before has the keyboard focus, so Backspace goes to it and removes the
    // OSC output at index 1. That leaves two outputs, and removing one more through the tree
    // leaves one, where the node folds by itself.
    input::pressKeys ({"BackSpace"});
    ASSERT_TRUE (pumpUntil ([&] { return mappingOutput.getNumChildren() == 2; }));
    mappingOutput.removeChild (1, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return !(bool) mappingOutput[ModelIds::ViewIsExpanded]; }));
    EXPECT_TRUE (node->overviews.isEmpty()) << "the rows go when the node folds";
    EXPECT_FALSE (node->expandButton->getToggleState());
}

TEST_F (OutputEditorsWindowTest, TheNodesMuteAndSoloButtonsWriteTheNodeAndFollowIt)
{
    auto mappingOutput = outputs().getChild (0);
    auto* node = canvas().getOutputNode (0);
    ASSERT_TRUE (pumpUntil ([&] { return node->muteButton.isShowing(); }));

    click (node->muteButton);
    // The buttons and the tree are tied in both directions. Here a click has to reach the tree;
    // further down, a change to the tree has to reach the buttons.
    ASSERT_TRUE (pumpUntil ([&] { return (bool) mappingOutput[ModelIds::Mute]; }));
    EXPECT_TRUE (node->muteButton.getToggleState());
    click (node->soloButton);
    ASSERT_TRUE (pumpUntil ([&] { return (bool) mappingOutput[ModelIds::Solo]; }));
    screenshot ("output-node-muted-and-soloed");

    // Changes made elsewhere (the inspector, undo, the solo bookkeeping) show on the node.
    mappingOutput.setProperty (ModelIds::Mute, false, nullptr);
    mappingOutput.setProperty (ModelIds::Solo, false, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return !node->muteButton.getToggleState() && !node->soloButton.getToggleState(); }));
    // Read once more after the buttons have changed: a button that wrote its old state back while
    // following the tree would have set Mute again.
    EXPECT_FALSE ((bool) mappingOutput[ModelIds::Mute]);
}

TEST_F (OutputEditorsWindowTest, ASceneSwitchChosenFromTheTypeListSwitchesToTheSceneItsEditorNames)
{
    // The scenes get their titles before the page is opened, so the scene box can be checked by
    // name. A new scene switch shows the first scene.
    scene (0).setProperty (ModelIds::Title, "Verse", nullptr);
    scene (1).setProperty (ModelIds::Title, "Chorus", nullptr);
    auto& inspector = inspect (2);
    auto mappingOutput = outputs().getChild (2);
    chooseOutputType (inspector, OutputKind::sceneSwitch);
    ASSERT_TRUE (pumpUntil ([&] { return mappingOutput.getNumChildren() == 2; }));
    auto sceneSwitch = mappingOutput.getChild (1);
    auto& editor = *inspector.settingsPanel->getEditor<SceneSwitchOutputComponent>();
    ASSERT_TRUE (pumpUntil ([&] { return editor.isShowing() && editor.sceneBox.getNumItems() == 2; }));
    EXPECT_EQ (editor.sceneBox.getText(), "Verse");

    pick (editor.sceneBox, 1);
    // The node counts scenes from 1 and the arrangement from 0: picking item 1, "Chorus", stores
    // 2, and sending it makes CurrentScene 1.
    ASSERT_TRUE (pumpUntil ([&] { return (int) sceneSwitch[OutputIds::SceneToSwitchTo] == 2; }));
    screenshot ("output-editor-scene-switch");

    sendOnce (2);
    EXPECT_TRUE (
        pumpUntil ([this] { return (int) arrangements->getCurrentArrangementTree()[ModelIds::CurrentScene] == 1; }))
        << "the scene switch moved the arrangement to its second scene";
}

TEST_F (OutputEditorsWindowTest, AnInitialiserRefusesASceneSwitchFromTheTypeList)
{
    auto& inspector = inspect (1);
    auto mappingOutput = outputs().getChild (1);
    click (inspector.initialiserButton);
    // The test waits for the Initialiser property before it tries the scene switch, since the
    // refusal depends on that state and not on the button.
    ASSERT_TRUE (pumpUntil ([&] { return (bool) mappingOutput[ModelIds::Initialiser]; }));
    ASSERT_TRUE (pumpUntil ([&] { return inspector.valueBox.isVisible() && inspector.sendValueButton.isVisible(); }));
    EXPECT_EQ (canvas().getOutputNode (1)->getBadgeText(), "i");
    screenshot ("output-inspector-initialiser");

    chooseOutputType (inspector, OutputKind::sceneSwitch);
    // That something does not happen cannot be awaited, so the message loop simply runs for a
    // while. A scene switch wrongly added would show as a second child by then.
    pumpFor (300);
    EXPECT_EQ (mappingOutput.getNumChildren(), 1);
}

TEST_F (OutputEditorsWindowTest, SpeechAndSystemControlEditorsShowAndWriteTheirNode)
{
    juce::ValueTree speech (OutputIds::SPEECHOUTPUT);
    speech.setProperty (OutputIds::Voice, "Kyoko", nullptr).setProperty (OutputIds::Text, "hello", nullptr);
    // The page appends this very node and not a copy, so the variable speech shows what the editor
    // writes when the test reads it below.
    auto& settings = showNewOutput (0, speech);
    auto& speechEditor = *settings.getEditor<SpeechOutputComponent>();
    ASSERT_TRUE (pumpUntil ([&] { return settings.currentEditor == &speechEditor && speechEditor.isShowing(); }));
    EXPECT_EQ (speechEditor.voiceBox.getText(), "Kyoko");
    // The locale is not in the node: the editor derives it from the voice, ja_JP for Kyoko.
    EXPECT_EQ (speechEditor.localeLabel.getText(), "ja_JP");
    EXPECT_EQ (speechEditor.textBox.getText(), "hello");
    EXPECT_EQ ((int) getSpeechVoices().size(), 73);

    typeInto (speechEditor.textBox, "next verse");
    EXPECT_EQ (speech[OutputIds::Text].toString(), "next verse");
    // Its row in the output list shows its kind and its text, as every other kind's row does.
    const auto expectRowShows = [this] (const juce::String& text, int iconSlot)
    {
        // page() is asked at each call because the second half of the test moves on to another
        // mapping output's page. A failed ASSERT_ leaves just this lambda, not the test.
        ASSERT_NE (page(), nullptr);
        auto& row = *page()->outputListPanel->list.getRow (1);
        EXPECT_TRUE (pumpUntil ([&] { return row.label.getText() == text; })) << row.label.getText();
        // Icons are compared by their text form, so the row may hold its own copy of the icon.
        EXPECT_EQ (row.kindIcon.getIcon().toString(), Icons::get (iconSlot).toString());
        EXPECT_TRUE (row.label.isShowing());
    };
    expectRowShows ("next verse", Icons::speechOutput);
    screenshot ("output-editor-speech");

    juce::ValueTree control (OutputIds::SYSTEMCONTROLOUTPUT);
    control.setProperty (OutputIds::Action, "KeynotePreviousSlide", nullptr);
    auto& controlSettings = showNewOutput (1, control);
    auto& controlEditor = *controlSettings.getEditor<SystemControlOutputComponent>();
    ASSERT_TRUE (pumpUntil ([&] { return controlEditor.isShowing(); }));
    EXPECT_EQ (controlEditor.actionBox.getText(), "Keynote: Previous Slide");

    // The stored action is an identifier and the box shows a readable name for it. Picking
    // "Keynote: Next Slide" has to store KeynoteNextSlide and not the text on the screen.
    pick (controlEditor.actionBox, 0);
    EXPECT_TRUE (pumpUntil ([&] { return control[OutputIds::Action].toString() == "KeynoteNextSlide"; }));
    expectRowShows ("Keynote: Next Slide", Icons::systemControlOutput);
    screenshot ("output-editor-system-control");
}

TEST_F (OutputEditorsWindowTest, ADeviceFeedbackOutputChoosesAGloveAndItsOutputAndShowsItsEditor)
{
    // The glove's board is a fake on the loopback network.
    FakeXoscBoard board (0);
    ASSERT_TRUE (board.isBound());
    auto* colourEditor = showGloveLedColourOutput (board);
    ASSERT_NE (colourEditor, nullptr);
    auto mappingOutput = outputs().getChild (0);
    auto feedback = mappingOutput.getChild (1);

    // The colour goes in through the editor's own callback, without opening the colour box; the
    // box has a test of its own below.
    colourEditor->colourChosen (juce::Colour (0xffff0000));
    EXPECT_EQ (feedback[OutputIds::OutputValue].toString(), "ffff0000");
    screenshot ("output-editor-device-feedback");

    // Sent once from its node, the output lights the board's LED in the chosen red.
    board.clear();
    // The board's record was emptied just before, so a red found now was received after that
    // point.
    sendOnce (0);
    const auto heardRed = [&board]
    {
        // The LED message carries a blob of three bytes: red, green and blue. The stored ffff0000
        // becomes ff 00 00, without the alpha byte. Other messages may arrive at the same address,
        // so all of them are searched.
        for (const auto& received : board.receivedAt ("/outputs/rgb/5"))
        {
            const auto& arguments = received.message.arguments;
            if (!arguments.empty() && arguments[0].getBlob() == std::vector<char>{(char) 0xff, 0, 0})
                return true;
        }
        return false;
    };
    EXPECT_TRUE (pumpUntil (heardRed, 20000)) << "the glove's board never heard the red";

    // The node on the canvas shows the glove's summary of the stored colour.
    mappingOutput.removeChild (0, nullptr);
    auto* node = canvas().getOutputNode (0);
    ASSERT_TRUE (
        pumpUntil ([&] { return node->deviceOutputEditor != nullptr && node->deviceOutputEditor->isShowing(); }));
    screenshot ("output-node-device-feedback");
}

TEST_F (OutputEditorsWindowTest, TheLedColourBoxOfADeviceFeedbackOutputClosesWhenTheGloveIsRemoved)
{
    FakeXoscBoard board (0);
    ASSERT_TRUE (board.isBound());
    auto* colourEditor = showGloveLedColourOutput (board);
    ASSERT_NE (colourEditor, nullptr);
    auto feedback = outputs().getChild (0).getChild (1);

    // The colour button opens the colour box; a colour picked in it is stored.
    click (colourEditor->colourButton);
    ASSERT_TRUE (
        pumpUntil ([&] { return colourEditor->openSelector != nullptr && colourEditor->openSelector->isShowing(); }));
    pumpFor (300);
    // A SafePointer turns null when its component is deleted, which is how the test sees the box
    // close. The selector sits inside the box, so the top-level component is the box itself.
    juce::Component::SafePointer<juce::Component> box (colourEditor->openSelector->getTopLevelComponent());
    ASSERT_TRUE (dynamic_cast<juce::CallOutBox*> (box.getComponent()) != nullptr);
    EXPECT_TRUE (
        input::saveToGallery (*box, "device-feedback-led-colour-box", juce::File (ZARVIN_GALLERY_DIR)).existsAsFile());
    colourEditor->openSelector->setCurrentColour (juce::Colour (0xff00ff00));
    ASSERT_TRUE (pumpUntil ([&] { return feedback[OutputIds::OutputValue].toString() == "ff00ff00"; }));

    // The glove is removed while the box is open: the box closes and the stored colour stays.
    juce::Component::SafePointer<ColourSelectorDeviceOutputComponent> shownEditor (colourEditor);
    // A deep copy is needed: a second ValueTree handle would show the same data, and the
    // comparison at the end could not fail.
    const auto before = feedback.createCopy();
    // The scripted user must outlive the answerer that refers to it, so it is declared first and
    // destroyed last. Without it the removal would wait at a dialog for an answer.
    ScriptedUser user;
    user.answers = {1}; // "Continue": the mapping that uses the glove goes with it
    const DialogService::ScopedAnswerer answering (user);
    // removeCurrentDevice works on the selected device, so the glove has to be selected first.
    manager->selectDevice (manager->getDevice (30001)->getTree());
    ASSERT_TRUE (manager->removeCurrentDevice());
    EXPECT_EQ (user.asked, juce::StringArray ("Device Is Used In Project"));
    ASSERT_TRUE (pumpUntil ([&] { return box == nullptr; }));
    pumpFor (300);
    // The feedback handle keeps its node alive even after the mapping has been taken out of the
    // project, so it can still be compared.
    EXPECT_TRUE (feedback.isEquivalentTo (before));

    // Without its glove, the colour button (while still shown) opens nothing.
    if (shownEditor != nullptr && shownEditor->isShowing())
    {
        // Whether the editor still exists here depends on how the inspector reacts to the removal,
        // so both outcomes are allowed. If it is still shown, its button must not open a box for a
        // glove that is gone.
        click (shownEditor->colourButton);
        pumpFor (500);
        EXPECT_EQ (shownEditor->openSelector, nullptr);
        EXPECT_FALSE (modalWindowIsOpen());
    }
}

TEST_F (OutputEditorsWindowTest, ADeviceFeedbackOutputKeepsItsGloveWhenADeviceBeforeItIsRemoved)
{
    FakeXoscBoard board (0);
    ASSERT_TRUE (board.isBound());
    ASSERT_NE (showGloveLedColourOutput (board), nullptr);
    auto feedback = outputs().getChild (0).getChild (1);
    auto& editor = *page()->settingsPanel->getEditor<DeviceFeedbackOutputComponent>();

    // The device first in the list goes, with the mapping inputs that use it.
    ScriptedUser user;
    user.answers = {1}; // "Continue"
    const DialogService::ScopedAnswerer answering (user);
    // Child 0 is the fixture's device, so the glove moves from position 1 to position 0. An editor
    // that went by position would now show the wrong device or none.
    manager->selectDevice (manager->getState().getChild (0));
    ASSERT_TRUE (manager->removeCurrentDevice());
    ASSERT_TRUE (pumpUntil ([this] { return manager->getNumDevices() == 1; }));
    pumpFor (200);

    // The editor still shows the glove and its outputs, and an output picked now is the glove's.
    EXPECT_EQ (editor.deviceBox.getNumItems(), 1);
    EXPECT_EQ (editor.deviceBox.getText(), "Left Glove");
    // An assertion and not an expectation, because pick below would press the wrong number of keys
    // on a box with other items.
    ASSERT_EQ (editor.outputBox.getNumItems(), 4);
    pick (editor.outputBox, 1);
    ASSERT_TRUE (pumpUntil ([&] { return (int) feedback[OutputIds::OutputIndex] == 1; }));
    // The expected id is read from the glove itself. With the unchanged DeviceUniqueId checked
    // below, it shows that the pick was resolved against the glove and not against the removed
    // device.
    EXPECT_EQ (feedback[OutputIds::OutputIdentifier].toString(),
               manager->getDevice (30001)->getOutput (1)->outputId.toString());
    EXPECT_EQ ((int) feedback[OutputIds::DeviceUniqueId], 30001);
    screenshot ("output-editor-device-feedback-after-removal");
}

//==============================================================================
// The editors a glove hands out for its LED and vibration outputs, used as a
// performer does, and what the node on the canvas then shows.

TEST_F (OutputEditorsWindowTest, TheGradientEditorShowsTheStoredColoursAndWritesTypedValuesAndPickedColours)
{
    juce::ValueTree feedback;
    // Position 4 of the output box is the gradient. The feedback node is filled in by the call, so
    // it must not be read before it.
    auto* editor = showNgimuOutputEditor<ColourGradientDeviceOutputComponent> (4, feedback);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (feedback[OutputIds::OutputIdentifier].toString(), NgimuGloveIds::LEDColourGradient.toString());

    // The glove's default: its teal to pink between 1 and 127.
    const auto decoded = [&feedback]
    {
        // The stored value is decoded afresh at each call, so inside pumpUntil the lambda sees the
        // newest state. The local struct only bundles the four results that decodeColourGradient
        // returns through its reference parameters.
        struct
        {
            juce::Colour colour1, colour2;
            float value1 = 0, value2 = 0;
        } gradient;
        DeviceOutputValue::decodeColourGradient (feedback[OutputIds::OutputValue], gradient.colour1, gradient.colour2,
                                                 gradient.value1, gradient.value2);
        return gradient;
    };
    EXPECT_EQ (editor->colourButton1.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff25cdbd));
    EXPECT_EQ (editor->colourButton2.findColour (juce::TextButton::buttonColourId), juce::Colour (0xffea299a));
    EXPECT_FLOAT_EQ ((float) editor->valueBox1.value.getValue(), 1.0f);
    EXPECT_FLOAT_EQ ((float) editor->valueBox2.value.getValue(), 127.0f);
    EXPECT_EQ (editor->colourLabel1.getText(), "Colour 1");
    EXPECT_EQ (editor->valueLabel2.getText(), "Value");
    EXPECT_EQ (editor->valueBox2.getBounds(), juce::Rectangle<int> (210, 29, 50, 20));
    screenshot ("output-editor-led-gradient");

    // A value typed into the second box is stored with both colours as they were.
    typeInto (editor->valueBox2, "64");
    // 64 has an exact float form, so plain equality is enough here. The checks after it matter as
    // well: the gradient is stored as one value, and writing one part must not lose the other
    // three.
    ASSERT_TRUE (pumpUntil ([&] { return decoded().value2 == 64.0f; }));
    EXPECT_EQ (decoded().value1, 1.0f);
    EXPECT_EQ (decoded().colour1, juce::Colour (0xff25cdbd));
    EXPECT_EQ (decoded().colour2, juce::Colour (0xffea299a));

    // The first colour button opens the colour box; the colour picked there is the first colour.
    click (editor->colourButton1);
    ASSERT_TRUE (pumpUntil ([&] { return editor->openSelector1 != nullptr && editor->openSelector1->isShowing(); }));
    pumpFor (300);
    editor->openSelector1->setCurrentColour (juce::Colour (0xff0000ff));
    ASSERT_TRUE (pumpUntil ([&] { return decoded().colour1 == juce::Colour (0xff0000ff); }));
    EXPECT_EQ (decoded().value2, 64.0f);
    EXPECT_EQ (editor->colourButton1.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff0000ff));
    // The colour box is still open and modal. It is closed before the canvas is looked at, so that
    // it neither takes input nor covers the screenshot.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pumpFor (300);

    // On the canvas: both colours side by side, outlined in black, then the glove's name in black.
    auto* summary = dynamic_cast<LEDGradientFeedbackSummaryComponent*> (showSummaryOnTheCanvas());
    ASSERT_NE (summary, nullptr);
    const auto picture = snapshot (*summary);
    // Swatches are squares with 2 pixels free above and below. In a summary 24 high the side is
    // 20: the first covers x 2 to 22, the second starts after a gap of 5 at x 27, and the pixels
    // read are the two middles, x 12 and x 37.
    const int side = summary->getHeight() - 4;
    EXPECT_EQ (picture.getPixelAt (2 + side / 2, summary->getHeight() / 2), juce::Colour (0xff0000ff));
    EXPECT_EQ (picture.getPixelAt (2 + side + 5 + side / 2, summary->getHeight() / 2), juce::Colour (0xffea299a));
    EXPECT_EQ (picture.getPixelAt (2, 2), juce::Colour (0xff000000)) << "the first swatch's outline";
    // The search for text starts 10 pixels right of the second swatch, at x 57 for a side of 20,
    // and ends 4 pixels before the right edge. Any closer and the black outline of the swatch
    // would pass for the name.
    EXPECT_TRUE (hasBlackInk (
        picture, {2 + 2 * side + 5 + 10, 6, summary->getWidth() - (2 * side + 19) - 2, summary->getHeight() - 12}))
        << "the glove's name";
    screenshot ("output-node-led-gradient-summary");
}

TEST_F (OutputEditorsWindowTest, TheFlashEditorsSliderRunsOverItsRangeAndStoresTheTypedRate)
{
    juce::ValueTree feedback;
    auto* editor = showNgimuOutputEditor<ColourSelectorWithParameterDeviceOutputComponent> (2, feedback);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (feedback[OutputIds::OutputIdentifier].toString(), NgimuGloveIds::LEDColourFlash.toString());

    EXPECT_EQ (editor->parameterLabel.getText(), "Rate (Hz)");
    // The limits come from the glove's flash output, in flashes per second as the label says. The
    // typed 9 below relies on the maximum of 5.
    EXPECT_EQ (editor->parameterSlider.getMinimum(), 0.1);
    EXPECT_EQ (editor->parameterSlider.getMaximum(), 5.0);
    EXPECT_EQ (editor->parameterSlider.getNumDecimalPlacesToDisplay(), 2);
    EXPECT_EQ (editor->parameterSlider.getValue(), 1.0) << "the output's default rate";
    EXPECT_EQ (editor->colourButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff25cdbd));
    EXPECT_EQ (editor->parameterSlider.getBounds(), juce::Rectangle<int> (110, 25, 150, 20));
    screenshot ("output-editor-led-flash");

    // Typed into the slider's box: stored with the colour; beyond the range it stops at the maximum.
    struct Case
    {
        const char* typed;
        float stored;
    };
    // 2.5 lies inside the range and is stored as typed. 9 is limited by the slider to 5.
    for (const auto& c : {Case{"2.5", 2.5f}, Case{"9", 5.0f}})
    {
        SCOPED_TRACE (c.typed);
        auto* box = textBoxOf (editor->parameterSlider);
        ASSERT_NE (box, nullptr);
        typeInto (*box, c.typed);
        // The whole encoded value is compared, colour and rate together, so a lost colour fails as
        // surely as a wrong rate.
        const auto expected = DeviceOutputValue::encodeColourWithParameter (juce::Colour (0xff25cdbd), c.stored);
        EXPECT_TRUE (pumpUntil ([&] { return feedback[OutputIds::OutputValue] == expected; }))
            << feedback[OutputIds::OutputValue].toString();
    }

    // On the canvas: the colour's swatch with its outline, and the glove's name in black.
    auto* summary = dynamic_cast<LEDColourFeedbackSummaryComponent*> (showSummaryOnTheCanvas());
    ASSERT_NE (summary, nullptr);
    const auto picture = snapshot (*summary);
    const int side = summary->getHeight() - 4;
    EXPECT_EQ (picture.getPixelAt (2 + side / 2, summary->getHeight() / 2), juce::Colour (0xff25cdbd));
    // The lowest row of the swatch, at its left edge: with a height of 24 the swatch covers rows 2
    // to 21, and 24 - 3 is 21. The outline is black there.
    EXPECT_EQ (picture.getPixelAt (2, summary->getHeight() - 3), juce::Colour (0xff000000));
    EXPECT_TRUE (hasBlackInk (picture, {2 + side + 10, 6, summary->getWidth() - side - 14, summary->getHeight() - 12}));
    screenshot ("output-node-led-colour-summary");
}

TEST_F (OutputEditorsWindowTest, TheVibrationChoiceStoresThePatternsPositionAndTheNodeNamesIt)
{
    juce::ValueTree feedback;
    // Position 5 of the output box is the vibration pattern, whose editor is a menu of choices and
    // not a slider.
    auto* editor = showNgimuOutputEditor<MultipleChoiceMenuDeviceOutputComponent> (5, feedback);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->label.getText(), "Vibration");
    ASSERT_EQ (editor->choiceBox.getNumItems(), NgimuGlove::numVibrationPatterns);
    EXPECT_EQ (editor->choiceBox.getItemText (3), "Soft Pulse Long");
    EXPECT_EQ (editor->choiceBox.getSelectedItemIndex(), 0) << "the output's default";

    pick (editor->choiceBox, 3);
    // The stored value is the item's position counted from 0, so item 3, "Soft Pulse Long", is
    // stored as 3. The summary on the canvas has to turn it back into the same name.
    ASSERT_TRUE (pumpUntil ([&] { return (int) feedback[OutputIds::OutputValue] == 3; }));
    screenshot ("output-editor-vibration-choice");

    auto* summary = dynamic_cast<juce::Label*> (showSummaryOnTheCanvas());
    ASSERT_NE (summary, nullptr);
    EXPECT_EQ (summary->getText(), "Vibration: Soft Pulse Long");
    screenshot ("output-node-vibration-summary");
}

TEST_F (OutputEditorsWindowTest, AnXoscGlovesVibrationNodeCountsItsPulses)
{
    FakeXoscBoard board (0);
    ASSERT_TRUE (board.isBound());
    ASSERT_NE (showGloveLedColourOutput (board), nullptr);
    auto& editor = *page()->settingsPanel->getEditor<DeviceFeedbackOutputComponent>();
    auto feedback = outputs().getChild (0).getChild (1);

    // The output is changed within the feedback editor already shown. Position 2 of this glove's
    // four outputs is its vibration motor, and the editor shown before it is replaced, so it is
    // fetched again below.
    pick (editor.outputBox, 2);
    ASSERT_TRUE (pumpUntil ([&] { return feedback[OutputIds::OutputIdentifier].toString() == "VibrationMotor"; }));
    auto* choice = dynamic_cast<MultipleChoiceMenuDeviceOutputComponent*> (editor.shownEditor.get());
    ASSERT_NE (choice, nullptr);
    EXPECT_EQ (choice->label.getText(), "Vibrate");
    pick (choice->choiceBox, 2);
    ASSERT_TRUE (pumpUntil ([&] { return (int) feedback[OutputIds::OutputValue] == 2; }));

    auto* summary = dynamic_cast<juce::Label*> (showSummaryOnTheCanvas());
    ASSERT_NE (summary, nullptr);
    // The stored value is one less than the number of pulses: 2 gives "x3", and the 4 written
    // below gives "x5".
    EXPECT_EQ (summary->getText(), "Vibration: x3");

    // A project converted from the older format may ask for five pulses.
    feedback.setProperty (OutputIds::OutputValue, 4, nullptr);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            // The summary is taken from the node anew each time instead of using the pointer from
            // above, as the node may have replaced it when the value changed. Null simply means
            // wait on.
            auto* shownSummary = dynamic_cast<juce::Label*> (canvas().getOutputNode (0)->deviceOutputEditor.get());
            return shownSummary != nullptr && shownSummary->getText() == "Vibration: x5";
        }));
    screenshot ("output-node-xosc-vibration-summary");
}

TEST_F (OutputEditorsWindowTest, AnOutputWithoutAnEditorOfItsOwnGetsTheGenericSlider)
{
    // A device whose one output ("LED") comes with no editor: a plain slider from 0 to 10.
    constexpr int testDeviceId = 30003;
    // The maker is registered under the type name that the node's DeviceType carries, and it
    // builds the device from that node.
    DeviceManager::registerDeviceType (TestDevice::typeName.toString(), "Test Device",
                                       [] (const juce::ValueTree& node)
                                       { return std::make_shared<TestDevice> (node); });
    juce::ValueTree deviceNode (ModelIds::DEVICE);
    deviceNode.setProperty (DeviceIds::DeviceType, TestDevice::typeName.toString(), nullptr)
        .setProperty (DeviceIds::DeviceUniqueId, testDeviceId, nullptr);
    manager->createDevice (deviceNode);
    ASSERT_TRUE (pumpUntil ([this] { return manager->getDeviceIndex (testDeviceId) >= 0; }));

    // The test device offers a single output, so the box has one entry and position 0 is the only
    // pick.
    auto feedback = chooseDeviceFeedback (1, testDeviceId, 1, 0);
    auto* shown = shownFeedbackEditor();
    auto* editor = dynamic_cast<GenericDeviceOutputComponent*> (shown);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->slider.getMinimum(), 0.0);
    EXPECT_EQ (editor->slider.getMaximum(), 10.0);
    EXPECT_EQ (editor->slider.getBounds(), juce::Rectangle<int> (10, 10, 300, 20));

    auto* box = textBoxOf (editor->slider);
    ASSERT_NE (box, nullptr);
    typeInto (*box, "7.5");
    ASSERT_TRUE (pumpUntil ([&] { return feedback[OutputIds::OutputValue] == juce::var (7.5); }))
        << feedback[OutputIds::OutputValue].toString();
    // The comparison above is not enough by itself: juce::var treats the text "7.5" and the number
    // 7.5 as equal. This check makes sure a number was stored.
    EXPECT_TRUE (feedback[OutputIds::OutputValue].isDouble());
    screenshot ("output-editor-generic");

    // Shown again, the editor takes the stored value.
    feedback.setProperty (OutputIds::OutputValue, 2.0, nullptr);
    editor->setOutputTree (feedback);
    EXPECT_EQ (editor->slider.getValue(), 2.0);
}

TEST (OutputViewLayout, RowsAndNodesPlaceTheirPartsWhereTheyAreMeasured)
{
    // The look and feel is declared first so that it outlives the components that use it. No
    // window is needed: setSize lays a component out at once, and its children's bounds can be
    // read right after.
    ScopedZarvinLookAndFeel lookAndFeel;

    juce::ValueTree midi (OutputIds::MIDIOUTPUT);
    InspectorOutputOverviewComponent row (midi);
    row.setSize (290, 30);
    EXPECT_EQ (row.kindIcon.getBounds(), juce::Rectangle<int> (9, 4, 22, 22));
    // Rows are 30 high and the buttons 18, which leaves 6 above and below. Across 290 pixels mute
    // ends at 281, 9 from the right edge, and solo ends at 260, 3 before mute.
    EXPECT_EQ (row.muteButton.getBounds(), juce::Rectangle<int> (263, 6, 18, 18));
    EXPECT_EQ (row.soloButton.getBounds(), juce::Rectangle<int> (242, 6, 18, 18));

    juce::ValueTree emptyNode (ModelIds::MAPPINGOUTPUT);
    // The component and emptyNode share the same data, so the outputs appended to the tree below
    // reach the node without any further call.
    MappingOutputComponent node (emptyNode);
    node.setSize (290, 30);
    ASSERT_NE (node.emptyLabel, nullptr);
    EXPECT_TRUE (node.emptyLabel->isVisible());
    EXPECT_EQ (node.emptyLabel->getBounds(), juce::Rectangle<int> (9, 4, 290 - 58, 22));

    // Three outputs MIDI, OSC, MIDI: the MIDI icon ends in the second column's top cell.
    for (const auto& type : {OutputIds::MIDIOUTPUT, OutputIds::OSCOUTPUT, OutputIds::MIDIOUTPUT})
        emptyNode.appendChild (juce::ValueTree (type), nullptr);

    auto* midiIcon = node.getKindIcon (OutputIds::MIDIOUTPUT);
    auto* oscIcon = node.getKindIcon (OutputIds::OSCOUTPUT);
    EXPECT_EQ (node.shownKindIcons.size(), 3);
    // Cells fill downwards, two to a column: MIDI, then OSC under it, then MIDI at the top of the
    // next column. There is one icon per kind, and the last place it gets is where it stays, so
    // the second MIDI output pulls it to the right of OSC.
    EXPECT_GT (midiIcon->getX(), oscIcon->getX());
    EXPECT_EQ (midiIcon->getY(), 3);
    EXPECT_GT (oscIcon->getY(), 3);

    emptyNode.setProperty (ModelIds::Initialiser, true, nullptr).setProperty (ModelIds::ExitMessage, true, nullptr);
    // The badge joins the marks of all flags that are set with a bar. An initialiser that is no
    // exit message shows a plain "i".
    EXPECT_EQ (node.getBadgeText(), "i|x");
}

TEST (OutputViewLayout, CanvasRowsAreTintedWithTheNodeColourMadeLighter)
{
    // The figures fit a factor of 1.4. Lighter shrinks the distance to white: 255 - 255 / 1.4 is
    // 72.9, cut to 72, or 0x48, and white has no distance left to shrink. Darker divides the
    // channel: 128 / 1.4 is 91.4, cut to 91, or 0x5b.
    EXPECT_EQ (OutputKindViews::lighter (juce::Colour (0xff000000)), juce::Colour (0xff484848));
    EXPECT_EQ (OutputKindViews::lighter (juce::Colour (0xffffffff)), juce::Colour (0xffffffff));
    EXPECT_EQ (OutputKindViews::darker (juce::Colour (0xff808080)), juce::Colour (0xff5b5b5b));
}

TEST (OutputViewLayout, TheControllerWarningMarksControllersWithASpecialPurpose)
{
    struct Case
    {
        int number;
        bool special;
    };

    // Several numbers sit right at an edge, where an off-by-one would show: 11 is special and 12
    // is not, 101 is and 102 is not. 0 and 127 are the ends of the controller range.
    for (auto c : {Case{0, true}, Case{11, true}, Case{12, false}, Case{32, true}, Case{70, false}, Case{101, true},
                   Case{102, false}, Case{120, true}, Case{127, true}})
        EXPECT_EQ (MIDIOutputComponent::isSpecialPurposeController (c.number), c.special) << c.number;
}

TEST (OutputViewLayout, ANodeOfOneOutputPlacesItAsItsKindSays)
{
    ScopedZarvinLookAndFeel lookAndFeel;

    // 0 for a text measured to fit, at least the width given for a kind whose name goes beside it.
    struct Case
    {
        juce::Identifier type;
        bool nameBeside;
        // The number has three uses: the least width of the text where a name stands beside it,
        // the exact width where none does, and, when it is 200, the sign that the name may be at
        // most 100 wide and not 140.
        int textWidth;
    };

    for (const auto& c :
         {Case{OutputIds::MIDIOUTPUT, true, 60}, Case{OutputIds::OSCOUTPUT, true, 200},
          Case{OutputIds::SCENESWITCHOUTPUT, true, 200}, Case{OutputIds::DEVICEFEEDBACKOUTPUT, false, 120},
          Case{OutputIds::GLOBALMUTEOUTPUT, true, 60}, Case{OutputIds::SYSTEMCONTROLOUTPUT, true, 60},
          Case{OutputIds::SPEECHOUTPUT, false, 309}})
    {
        SCOPED_TRACE (c.type.toString());
        juce::ValueTree mappingOutput (ModelIds::MAPPINGOUTPUT);
        mappingOutput.appendChild (juce::ValueTree (c.type), nullptr);
        // The output is already in the tree when the component is built, so this covers the layout
        // made at construction, not the one after a change.
        MappingOutputComponent node (mappingOutput);
        node.setSize (400, 30);

        // The row right of the 24 wide icon: 319 wide from x 34, the text 18 high at y 6.
        const auto text = node.descriptionLabel.getBounds();
        EXPECT_TRUE (node.descriptionLabel.isVisible());
        EXPECT_EQ (text.getPosition(), juce::Point<int> (34, 6));
        EXPECT_EQ (node.nameLabel != nullptr && node.nameLabel->isVisible(), c.nameBeside);
        // Parts a node of one output does not show are not made.
        EXPECT_EQ (node.nameLabel != nullptr, c.nameBeside);
        EXPECT_EQ (node.expandButton, nullptr);
        EXPECT_EQ (node.emptyLabel, nullptr);

        if (c.nameBeside)
        {
            EXPECT_GE (text.getWidth(), c.textWidth);
            EXPECT_EQ (node.nameLabel->getX(), text.getRight());
            // The name gets what the text leaves of the 319 pixels, up to its limit. An OSC text
            // 200 wide leaves 119, so the name gets 100; a MIDI text 60 wide leaves 259, so it
            // gets 140.
            EXPECT_EQ (node.nameLabel->getWidth(), juce::jmin (319 - text.getWidth(), c.textWidth == 200 ? 100 : 140));
        }
        else
        {
            EXPECT_EQ (text.getWidth(), c.textWidth);
        }
    }
}

TEST (OutputViewLayout, TheSettingsPanelShowsTheEditorOfEachKindUnderItsCaption)
{
    ScopedZarvinLookAndFeel lookAndFeel;
    // One panel serves all the cases in turn. The kinds without an editor follow kinds that have
    // one, so they also show that the former editor and caption are taken away: global mute comes
    // after feedback, the unknown type after speech.
    OutputSettingsPanel panel;

    struct Case
    {
        juce::Identifier type;
        const char* caption;
    };

    for (const auto& c :
         {Case{OutputIds::MIDIOUTPUT, "MIDI Message"}, Case{OutputIds::OSCOUTPUT, "OSC Message"},
          Case{OutputIds::SCENESWITCHOUTPUT, "Scene Switch"}, Case{OutputIds::DEVICEFEEDBACKOUTPUT, "Feedback"},
          Case{OutputIds::GLOBALMUTEOUTPUT, ""}, Case{OutputIds::SYSTEMCONTROLOUTPUT, "System Control"},
          Case{OutputIds::SPEECHOUTPUT, "Speech"}, Case{"FOOOUTPUT", ""}})
    {
        panel.showOutput (juce::ValueTree (c.type));
        EXPECT_EQ (panel.caption.getText(), c.caption) << c.type.toString();
        // An empty caption in the table stands for a kind without an editor, whether it is a known
        // kind with nothing to set or a type the panel does not know.
        EXPECT_EQ (panel.currentEditor != nullptr, juce::String (c.caption).isNotEmpty()) << c.type.toString();
    }

    // After the unknown type the panel must still be able to show a real editor, and the one shown
    // is the same object that getEditor hands out.
    panel.showOutput (juce::ValueTree (OutputIds::SPEECHOUTPUT));
    EXPECT_EQ (panel.currentEditor, panel.getEditor<SpeechOutputComponent>());
}
