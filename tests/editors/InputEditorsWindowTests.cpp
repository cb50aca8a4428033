// The mapping input node, its inspector page and the input combination editor
// as a performer meets them: a real window under Xvfb with the canvas and the
// inspector host, real clicks and typing from xdotool, and then the tree and
// what device values do through the mapping. Screenshots go to the gallery.

#include "CanvasTestFixture.h"
#include "EditorWindowFixture.h"
#include "core/DialogService.h"
#include "devices/DeviceIds.h"
#include "editors/devices/DeviceInputSelectorComponent.h"
#include "editors/inputs/MappingInputComponent.h"
#include "editors/inputs/MappingInputPropertiesComponent.h"
#include "inputdevices/OscDeviceFixture.h"
#include "model/SignalHistory.h"
#include "support/DesktopInput.h"
#include "support/PopupMenuInput.h"
#include "support/RepeatingSender.h"
#include "ui/PropertiesContainerComponent.h"

#include <cmath>

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

/** Records the notices the editors show instead of opening windows. */
struct NoticeRecorder : DialogService::Answerer
{
    // Keeps the text and answers at once with the preset value, so no test waits on a dialog.
    int answerQuestion (const DialogService::Question& question) override
    {
        questions.add (question.title + ": " + question.message);
        return answer;
    }
    // Stored as "title: message", the form the tests compare with. The icon is dropped.
    void noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon) override
    {
        notices.add (title + ": " + message);
    }

    juce::StringArray questions, notices;
    // Given to each question alike. A test that needs another reply sets it beforehand.
    int answer = 1;
};

// The description a dragged device input carries: a tag, the device id, the type as a number, the
// input's name and its input set. The page's addDeviceInput() and the box's drag handlers both
// take this form, and the order of the five counts because they are told apart by position.
juce::var describeInput (int deviceId, InputType type, const juce::String& name, int inputSet)
{
    return juce::Array<juce::var> ({"DeviceInput", deviceId, toInt (type), name, inputSet});
}

/** How many pixels differ between two frames of the same size. */
int changedPixels (const juce::Image& first, const juce::Image& second)
{
    // Only the area common to both images is compared. Each differing pixel counts once, however
    // small the difference.
    int changed = 0;

    for (int y = 0; y < juce::jmin (first.getHeight(), second.getHeight()); ++y)
        for (int x = 0; x < juce::jmin (first.getWidth(), second.getWidth()); ++x)
            changed += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;

    return changed;
}

// A cord names its two ends by unique id, not by position, so it does not depend on the order of
// the lists. Port 0 is the main port and port 1 the alternative one of an event mapping.
juce::ValueTree makeCord (juce::int64 input, juce::int64 output, int port)
{
    return juce::ValueTree (ModelIds::CONNECTEDNODE, {{ModelIds::MappingInputUniqueId, input},
                                                      {ModelIds::MappingOutputUniqueId, output},
                                                      {ModelIds::MappingInputPortNumber, port}});
}

class InputEditorsWindowTest : public EditorWindowTest
{
protected:
    // The canvas gets 760 - 234 = 526 px and the inspector the rest. showEditorWindow() returns
    // once two input and three output nodes are there, which is why a mapping added by a test is
    // the third, at index 2.
    void SetUp() override { showEditorWindow ("Zarvin Input Editors Test", 760 - inspectorHeight, {0, 0, 1300, 760}); }

    /** The height the main window gives the inspector host. */
    static constexpr int inspectorHeight = 234;

    // Null when no page is shown or the page belongs to something else. It is asked for anew each
    // time, since the container may have changed its page since.
    MappingInputInspectorComponent* page()
    {
        return dynamic_cast<MappingInputInspectorComponent*> (
            InspectorContainerComponent::getInstance()->getCurrentInspector().get());
    }

    // Not checked for null: a test that adds a mapping waits for the node count before it asks for
    // the new node.
    MappingInputComponent& node (int index) { return *canvas().getInputNode (index); }

    /** Clicks the body of a mapping input node and waits for its inspector page. */
    MappingInputInspectorComponent& inspect (int index)
    {
        auto& n = node (index);
        input::waitOutDoubleClick();
        // Near the bottom right, but 30 px in from the edge: the ports take up the last 4 px on
        // the right and must not get the click.
        input::clickAt (n.localPointToGlobal (juce::Point<int> (n.getWidth() - 30, n.getHeight() - 4)));
        pumpFor (150);
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE (pumpUntil ([this] { return page() != nullptr && page()->isShowing(); }));
        return *page();
    }

    /** Adds a device input to the page's combination as a double-click in the device list does. */
    void addThroughPage (MappingInputInspectorComponent& inspector, const juce::var& description)
    {
        // No source component and no position: the page gets the description alone, without a real
        // drag.
        juce::DragAndDropTarget::SourceDetails details (description, nullptr, {});
        inspector.addDeviceInput (details);
        pumpFor (100);
    }

    /** Patches port 0 of a mapping input to a mapping output. */
    void patch (int inputIndex, int outputIndex, int port = 0)
    {
        // The positions are turned into ids here. The message loop then runs before the return, so
        // a caller can feed values straight afterwards.
        cords().appendChild (
            makeCord (idOf (inputs().getChild (inputIndex)), idOf (outputs().getChild (outputIndex)), port), nullptr);
        sync();
        pumpFor (50);
    }

    /** Clicks the box open and clicks the entry at the position (from the top) of its menu. */
    bool chooseFromComboBox (juce::ComboBox& box, int entryPosition)
    {
        click (box);
        return chooseFromOpenMenu (entryPosition);
    }

    // Declared before the answerer, which is given a reference to it, so the recorder is there
    // first and goes last. As members they also cover the opening of the window in SetUp().
    NoticeRecorder notices;
    DialogService::ScopedAnswerer answerer{notices};
};
} // namespace

//==============================================================================
TEST_F (InputEditorsWindowTest, TheNodeShowsOnePortForMovementAndTwoForAnEventInToggleOrGate)
{
    MappingInput::updateType (addMappingInput (scene(), "Tap", InputType::event));
    ASSERT_TRUE (pumpUntil ([this] { return canvas().getNumInputNodes() == 3; }));
    auto& movement = node (0);
    auto& event = node (2);
    auto eventTree = inputs().getChild (2);

    // In the node 1 stands for a movement mapping and 0 for an event mapping.
    EXPECT_EQ (movement.type, 1);
    EXPECT_EQ (event.type, 0);
    EXPECT_FALSE (event.altPort.isVisible());
    // 4 px wide, flush with the right edge, and 11 px high: 5 above the middle line, the line
    // itself and 5 below.
    EXPECT_EQ (event.mainPort.getBounds(),
               juce::Rectangle<int> (event.getWidth() - 4, event.getHeight() / 2 - 5, 4, 11));
    screenshot ("input-node-movement-and-event");

    struct Case
    {
        int toggleMode;
        bool eventHasTwoPorts;
    };

    // Ends with mode 0, so the way back from two ports to one is covered as well.
    for (const auto& c : {Case{1, true}, Case{2, true}, Case{0, false}})
    {
        SCOPED_TRACE (c.toggleMode);
        eventTree.setProperty (ModelIds::ToggleMode, c.toggleMode, nullptr);
        // The movement mapping gets the same mode, to show that the property alone does not bring
        // out a second port.
        inputs().getChild (0).setProperty (ModelIds::ToggleMode, c.toggleMode, nullptr);
        pumpFor (50);
        EXPECT_EQ (event.altPort.isVisible(), c.eventHasTwoPorts);
        EXPECT_EQ (event.altIndicator.isVisible(), c.eventHasTwoPorts);
        EXPECT_FALSE (movement.altPort.isVisible()) << "a movement mapping keeps one port";

        if (c.eventHasTwoPorts)
        {
            // The ports move to the middle of the upper and the lower half: in a node 40 px high
            // they start at y 5 and y 25.
            EXPECT_EQ (event.mainPort.getY(), event.getHeight() / 4 - 5);
            EXPECT_EQ (event.altPort.getY(), 3 * event.getHeight() / 4 - 5);
            screenshot ("input-node-event-two-ports");
        }
    }
}

TEST_F (InputEditorsWindowTest, TheNodeFollowsItsColourAndOutlinesAnInvalidCombination)
{
    auto& n = node (0);
    auto tree = inputs().getChild (0);

    EXPECT_EQ (n.mainPort.colour, juce::Colour (0xff000000)) << "white nodes have black ports";
    EXPECT_EQ (n.nameLabel.findColour (juce::Label::textColourId), juce::Colour (0xff000000));

    // The tree holds the colour as hexadecimal text with the alpha first. The dark blue turns port
    // and text from black to white.
    tree.setProperty (ModelIds::LabelColour, "ff202060", nullptr);
    pumpFor (50);
    EXPECT_EQ (n.labelColour, juce::Colour (0xff202060));
    EXPECT_EQ (n.mainPort.colour, juce::Colour (0xffffffff));
    EXPECT_EQ (n.nameLabel.findColour (juce::Label::textColourId), juce::Colour (0xffffffff));

    EXPECT_FALSE (n.showsInvalidOutline());
    // The combination still names the device, which no longer exists, and that makes it invalid.
    // The node itself was not touched.
    stopDevice();
    ASSERT_TRUE (pumpUntil ([&] { return n.showsInvalidOutline(); })) << "the input's device went away";
    screenshot ("input-node-dark-and-invalid");
}

TEST_F (InputEditorsWindowTest, TheActivityLampLightsWhenTheMappingSendsAndDimsAfterwards)
{
    // Gives the mapping an output to send to, since the lamp reacts to sending.
    patch (0, 0);
    auto& lamp = node (0).mainIndicator;
    advance (MappingInput::activityNoticeMs); // ends what the set-up sent
    // The lamp fades in real time, unlike the activity period, which follows the test's clock.
    // That is why this wait has a longer limit.
    ASSERT_TRUE (pumpUntil ([&] { return lamp.getLevel() == 0.0f; }, 5000));

    feed ("Pitch", 0.7f);
    ASSERT_TRUE (pumpUntil ([&] { return lamp.getLevel() == 1.0f; })) << "a send lights the lamp";
    screenshot ("input-node-lamp-lit");
    // 300 ms of real time pass, but the test's clock stands still, so for the mapping the activity
    // has not ended.
    pumpFor (300);
    EXPECT_EQ (lamp.getLevel(), 1.0f) << "it stays lit until the activity ends";

    advance (MappingInput::activityNoticeMs);
    // Catches a level between the two ends, which proves a gradual fade. A lamp that simply went
    // out would fail here.
    EXPECT_TRUE (pumpUntil ([&] { return lamp.getLevel() > 0.0f && lamp.getLevel() < 1.0f; }, 5000)) << "then it dims";
    EXPECT_TRUE (pumpUntil ([&] { return lamp.getLevel() == 0.0f; }, 5000)) << "and goes dark";
}

TEST_F (InputEditorsWindowTest, EditingTheNameByDoubleClickStopsTheAutomaticName)
{
    auto tree = inputs().getChild (0);
    // Switching the property on is enough to produce a generated name. It gives the edit below
    // something to replace.
    tree.setProperty (ModelIds::ShouldAutoGenerateName, true, nullptr);
    pumpFor (50);
    ASSERT_TRUE (pumpUntil ([&] { return tree[ModelIds::Name].toString() == "Pitch angle"; }));

    // The true makes it a double-click, which is how the label on the node is opened for editing.
    typeInto (node (0).nameLabel, "Tilt", true);
    EXPECT_EQ (tree[ModelIds::Name].toString(), "Tilt");
    EXPECT_FALSE ((bool) tree[ModelIds::ShouldAutoGenerateName]);

    // An added input would change a generated name, so an unchanged "Tilt" shows that the switch
    // is really off.
    InputCombination::addInput (tree.getChildWithName (ModelIds::INPUTCOMBINATION), deviceId,
                                MappingTestDevice::typeName.toString(), "Thumb", toInt (InputType::qualifier));
    pumpFor (50);
    EXPECT_EQ (tree[ModelIds::Name].toString(), "Tilt") << "adding an input no longer renames it";
}

TEST_F (InputEditorsWindowTest, AClickShowsTheInspectorAndMakesTheMappingTheCurrentOne)
{
    // Puts a value other than 0 into the history, otherwise the clearing checked below could not
    // be seen.
    SignalHistory::getInstance().push (0.5f);
    auto& inspector = inspect (1);

    EXPECT_EQ (inspector.getMappingInput(), inputs().getChild (1));
    // The history is a ring of 300 values, and adding 299 modulo 300 steps one back from the write
    // index to the newest value: from 1 to 0, and from 0 to 299 without going negative.
    EXPECT_EQ (SignalHistory::getInstance().getValue ((SignalHistory::getInstance().getWriteIndex() + 299) % 300), 0.0f)
        << "the history is cleared for the new mapping";

    // "Roll" drives the inspected mapping and "Pitch" the other one. The second feed has to leave
    // the live value at 0.25.
    feed ("Roll", 0.25f);
    EXPECT_FLOAT_EQ (currentMappingInputMovement.load(), 0.25f) << "the inspected mapping feeds the live values";
    feed ("Pitch", 0.75f);
    EXPECT_FLOAT_EQ (currentMappingInputMovement.load(), 0.25f) << "other mappings do not";
    screenshot ("input-inspector-movement");
}

TEST_F (InputEditorsWindowTest, AutoNameFollowsTheSwitchAndARenameInTheHeaderTurnsItOff)
{
    auto tree = inputs().getChild (0);
    // Both properties are written before the page opens, so the page has to read the switch's
    // state from the tree when it is built.
    tree.setProperty (ModelIds::ShouldAutoGenerateName, false, nullptr);
    tree.setProperty (ModelIds::Name, "Mine", nullptr);
    auto& inspector = inspect (0);
    EXPECT_FALSE (inspector.autoNameButton.getToggleState());

    click (inspector.autoNameButton);
    EXPECT_TRUE ((bool) tree[ModelIds::ShouldAutoGenerateName]);
    EXPECT_TRUE (inspector.autoNameButton.getToggleState());
    EXPECT_EQ (tree[ModelIds::Name].toString(), "Pitch angle") << "switching it on regenerates the name";

    // Goes through a whole edit that ends with the text it began with. Only a changed text counts
    // as a rename.
    typeInto (inspector.getNameBox(), "Pitch angle", true);
    EXPECT_TRUE ((bool) tree[ModelIds::ShouldAutoGenerateName]) << "the same text leaves it on";

    typeInto (inspector.getNameBox(), "Lean", true);
    EXPECT_EQ (tree[ModelIds::Name].toString(), "Lean");
    EXPECT_FALSE ((bool) tree[ModelIds::ShouldAutoGenerateName]);
    EXPECT_FALSE (inspector.autoNameButton.getToggleState());
}

//==============================================================================
TEST_F (InputEditorsWindowTest, InputsAddedToTheCombinationShowInColumnsAndDriveTheMapping)
{
    patch (0, 0);
    auto& inspector = inspect (0);
    auto& box = inspector.combinationPanel->getBox();
    auto combination = inputs().getChild (0).getChildWithName (ModelIds::INPUTCOMBINATION);

    // The box has one column per device, not one per input.
    ASSERT_EQ (box.entries.size(), 1u);
    EXPECT_EQ (box.getWidth(), 250);

    // A second device of another kind gets a column of its own.
    const int otherId = 20002;
    // Started and named before it is used: a description with the id of an unknown device would be
    // ignored.
    startDevice (otherId);
    manager->getDeviceTree (otherId).setProperty (DeviceIds::UserDeviceName, "Second", nullptr);

    addThroughPage (inspector, describeInput (deviceId, InputType::qualifier, "Thumb", -1));
    addThroughPage (inspector, describeInput (otherId, InputType::qualifier, "ButtonA", 3));
    ASSERT_EQ (combination.getNumChildren(), 3);
    EXPECT_EQ (box.entries.size(), 2u);
    // Thumb joins Pitch in the first device's column and ButtonA stands alone in the other. Adding
    // up the two leaves open which column comes first.
    EXPECT_EQ (box.entries[0]->inputs.size() + box.entries[1]->inputs.size(), 3);
    EXPECT_EQ (box.getWidth(), 250) << "two columns fit the panel's width";
    screenshot ("input-combination-two-devices");

    // The mapping moves only while both qualifiers are held.
    log.take();
    feed ("Pitch", 0.5f);
    EXPECT_TRUE (log.take().empty()) << "the qualifiers are not held";
    feed ("Thumb", 1.0f);
    feed ("ButtonA", 1.0f, otherId);
    // A value different from the 0.5 before, so there is a movement to send now that both
    // qualifiers are held.
    feed ("Pitch", 0.8f);
    EXPECT_FALSE (log.take().empty());
}

TEST_F (InputEditorsWindowTest, ARefusedOrUnknownInputChangesNothingAndSaysWhichTypesTheBoxTakes)
{
    auto& inspector = inspect (0);
    auto combination = inputs().getChild (0).getChildWithName (ModelIds::INPUTCOMBINATION);

    addThroughPage (inspector, describeInput (deviceId, InputType::qualifierSet, "Posture", -1));
    EXPECT_EQ (combination.getNumChildren(), 1);
    ASSERT_EQ (notices.notices.size(), 1);
    // "Zarvin: " is the notice's title, put in front by the recorder. The rest is the box's own
    // refusal message.
    EXPECT_EQ (notices.notices[0], "Zarvin: Please only add the following input types to this input combination "
                                   "box: \n\nEvent\nQualifier\nMovement\n");

    // The id 4242 belongs to no device. Type and name would be fine, so it is the id alone that
    // stops it.
    addThroughPage (inspector, describeInput (4242, InputType::qualifier, "Thumb", -1));
    EXPECT_EQ (combination.getNumChildren(), 1) << "a device that is not in the project";
    EXPECT_EQ (notices.notices.size(), 1) << "and nothing is said";

    // Three parts instead of five, so name and input set are missing.
    addThroughPage (inspector, juce::Array<juce::var> ({"DeviceInput", deviceId, 2}));
    EXPECT_EQ (combination.getNumChildren(), 1) << "a short description is ignored";

    // The flags stand for Event, Qualifier and Movement in this order, as the two messages show. A
    // box that takes a single type words its message differently.
    InputCombinationComponent chordBox (true, true, false);
    EXPECT_EQ (chordBox.getRefusalMessage(),
               "Please only add the following input types to this input combination box: \n\nEvent\nQualifier\n");
    InputCombinationComponent oneType (false, false, true);
    EXPECT_EQ (oneType.getRefusalMessage(), "This input combination box only allows Movement inputs");
}

TEST_F (InputEditorsWindowTest, SelectedInputsAreRemovedWithBackspaceOnly)
{
    auto& inspector = inspect (0);
    auto& box = inspector.combinationPanel->getBox();
    auto combination = inputs().getChild (0).getChildWithName (ModelIds::INPUTCOMBINATION);
    addThroughPage (inspector, describeInput (deviceId, InputType::qualifier, "Thumb", -1));
    ASSERT_EQ (combination.getNumChildren(), 2);
    ASSERT_EQ (box.entries.size(), 1u);
    auto& column = *box.entries[0];
    ASSERT_EQ (column.inputs.size(), 2);

    // A plain click selects one input. With Shift the second is added to it, and the next
    // Shift-click takes it out again, which leaves the first selected.
    click (*column.inputs[0]);
    EXPECT_EQ (box.selectedInputs.getNumSelected(), 1);
    click (*column.inputs[1], {"shift"});
    EXPECT_EQ (box.selectedInputs.getNumSelected(), 2);
    click (*column.inputs[1], {"shift"});
    EXPECT_EQ (box.selectedInputs.getNumSelected(), 1) << "a selected input is deselected, Shift or not";
    screenshot ("input-combination-selected");

    // One input is still selected here, so each of these keys would have something to remove if
    // its modifier were ignored.
    for (const auto* held : {"ctrl+BackSpace", "alt+BackSpace", "shift+BackSpace"})
    {
        input::pressKeys ({held});
        pumpFor (100);
        EXPECT_EQ (combination.getNumChildren(), 2) << held;
    }

    // A click without Shift replaces the selection. Pitch, selected until now, therefore survives
    // the Backspace and Thumb goes. The column is fetched anew instead of through the earlier
    // reference.
    click (*box.entries[0]->inputs[1]);
    input::pressKeys ({"BackSpace"});
    ASSERT_TRUE (pumpUntil ([&] { return combination.getNumChildren() == 1; }));
    EXPECT_EQ (combination.getChild (0)[ModelIds::InputId].toString(), "Pitch");
    EXPECT_EQ (box.selectedInputs.getNumSelected(), 0);
}

TEST_F (InputEditorsWindowTest, ADragOverTheBoxMarksWhatTheDraggedInputWouldReplace)
{
    auto& inspector = inspect (0);
    auto& box = inspector.combinationPanel->getBox();
    addThroughPage (inspector, describeInput (deviceId, InputType::qualifier, "Thumb", -1));
    ASSERT_EQ (box.entries.size(), 1u);

    juce::DragAndDropTarget::SourceDetails roll (describeInput (deviceId, InputType::movement, "Roll", 0), nullptr, {});
    // The handlers are called directly. A real drag would need a second window and would not make
    // the marks any easier to check.
    box.itemDragEnter (roll);
    auto& column = *box.entries[0];
    EXPECT_TRUE (column.inputs[0]->isHighlighted()) << "a movement input replaces the movement input";
    EXPECT_FALSE (column.inputs[1]->isHighlighted());
    EXPECT_FALSE (column.isHighlighted()) << "something is replaced, so no new slot";
    EXPECT_FALSE (box.showNewDeviceSlot);
    box.itemDragExit (roll);
    EXPECT_FALSE (column.inputs[0]->isHighlighted());

    // The box goes by the device id alone here: 777 has no column, and that it belongs to no
    // device does not matter while dragging.
    juce::DragAndDropTarget::SourceDetails otherDevice (describeInput (777, InputType::qualifier, "X", -1), nullptr,
                                                        {});
    box.itemDragEnter (otherDevice);
    EXPECT_TRUE (box.showNewDeviceSlot) << "a device without a column gets a new slot";
    screenshot ("input-combination-drag-slot");
    // Ends the drag, so that the box is not left waiting for a drop.
    box.itemDragExit (otherDevice);
}

TEST_F (InputEditorsWindowTest, AnInputOfAMissingDeviceReadsAsAnErrorAndCanBeInverted)
{
    auto tree = inputs().getChild (0);
    auto combination = tree.getChildWithName (ModelIds::INPUTCOMBINATION);
    // Added in the tree before the page opens, so the column is built with both inputs from the
    // start.
    InputCombination::addInput (combination, deviceId, MappingTestDevice::typeName.toString(), "Thumb",
                                toInt (InputType::qualifier));
    pumpFor (50);
    auto& inspector = inspect (0);
    auto& column = *inspector.combinationPanel->getBox().entries[0];
    ASSERT_EQ (column.inputs.size(), 2);
    auto& thumb = *column.inputs[1];
    EXPECT_EQ (thumb.getShownText(), "Thumb");

    input::waitOutDoubleClick();
    // Mouse button 3 is the right button, which opens the input's menu.
    input::click (thumb, 3);
    // A JUCE popup menu is a modal component, so a modal one appearing is the sign that the menu
    // is open.
    ASSERT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));

    // The picture shows the menu it is named for, open over the window.
    pumpFor (150);
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    ASSERT_NE (menu, nullptr);
    // Takes the picture from the screen: the menu is a window of its own and would be missing from
    // an image painted by the editor window.
    const auto picture =
        DesktopInput::saveScreenToGallery (*window, "input-combination-invert-menu", juce::File (ZARVIN_GALLERY_DIR));
    // The picture starts at the window's top left corner, so the menu's screen position is moved
    // by that much to find it in the picture.
    const auto inPicture = menu->getScreenBounds() - window->getScreenPosition();
    ASSERT_TRUE (window->getLocalBounds().contains (inPicture.getCentre()));
    const auto menuImage = menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f);
    // One pixel at the menu's left side, halfway down, has to match the menu's own painting. The
    // next check shows that the window beneath has another colour there, so the match cannot come
    // from a picture without the menu.
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (picture).getPixelAt (inPicture.getX() + 2, inPicture.getCentreY()),
               menuImage.getPixelAt (2, menu->getHeight() / 2));
    EXPECT_NE (menuImage.getPixelAt (2, menu->getHeight() / 2),
               render (*window).getPixelAt (inPicture.getX() + 2, inPicture.getCentreY()));
    // Down moves to the first entry and Return chooses it.
    input::pressKeys ({"Down", "Return"});
    ASSERT_TRUE (pumpUntil ([&] { return (bool) combination.getChild (1)[ModelIds::Inverted]; }));
    // Reached through the box again, not through the reference taken earlier, since a change to
    // the combination may have replaced the component.
    EXPECT_EQ (inspector.combinationPanel->getBox().entries[0]->inputs[1]->getShownText(), "Not Thumb");

    stopDevice();
    pumpFor (100);
    auto& rebuilt = *inspector.combinationPanel->getBox().entries[0];
    // Builds the column's inputs anew by hand, so that their texts are made with the device
    // already gone.
    rebuilt.rebuildInputs();
    // The name is kept behind the "Error: ". Thumb is still inverted at this point, but the error
    // takes the place of the "Not".
    EXPECT_EQ (rebuilt.inputs[0]->getShownText(), "Error: Pitch");
    EXPECT_EQ (rebuilt.inputs[1]->getShownText(), "Error: Thumb") << "never \"Not Error\"";
}

//==============================================================================
TEST_F (InputEditorsWindowTest, TheEventPanelCyclesTheModeAndItsValuesDriveTheMapping)
{
    MappingInput::updateType (addMappingInput (scene(), "Tap", InputType::event));
    ASSERT_TRUE (pumpUntil ([this] { return canvas().getNumInputNodes() == 3; }));
    auto event = inputs().getChild (2);
    // Each port gets an output of its own. Without the second cord the alternative values would
    // have nowhere to go.
    patch (2, 0, 0);
    patch (2, 1, 1);

    auto& inspector = inspect (2);
    ASSERT_NE (inspector.eventPanel, nullptr);
    auto& panel = *inspector.eventPanel;
    EXPECT_TRUE (panel.isVisible());
    EXPECT_FALSE (inspector.movementPanel->isVisible()) << "an event mapping has no movement settings";
    EXPECT_EQ (panel.modeButton.getButtonText(), "Trigger");
    EXPECT_FALSE (panel.altOutputValueBox.isVisible());
    EXPECT_FALSE (panel.altSendButton.isVisible());
    screenshot ("input-inspector-event-trigger");

    typeInto (panel.outputValueBox.label, "64");
    EXPECT_EQ ((double) event[ModelIds::OutputValue], 64.0);
    // The starting state is not assumed: the click must change it, whichever it was. If it is on
    // afterwards, a second click switches it off for the checks that follow.
    const bool velocityBefore = (bool) event[ModelIds::OutputVelocitySensitive];
    click (panel.velocityButton);
    EXPECT_NE ((bool) event[ModelIds::OutputVelocitySensitive], velocityBefore);

    if ((bool) event[ModelIds::OutputVelocitySensitive])
        click (panel.velocityButton);

    ASSERT_FALSE ((bool) event[ModelIds::OutputVelocitySensitive]);
    log.take();
    feed ("Tap", 0.9f);
    // With the strength of 0.9 applied it would be 57.6.
    EXPECT_EQ (log.take(), std::vector<float> ({64.0f})) << "a trigger sends the typed value, not scaled";

    struct Step
    {
        int mode;
        const char* name;
    };

    // The order is that of the button, which goes from 0 to 1, 2 and back to 0 with each click.
    // The steps cannot be rearranged.
    for (const auto& step : {Step{1, "Toggle"}, Step{2, "Gate"}, Step{0, "Trigger"}})
    {
        SCOPED_TRACE (step.name);
        click (panel.modeButton);
        EXPECT_EQ ((int) event[ModelIds::ToggleMode], step.mode);
        EXPECT_EQ (panel.modeButton.getButtonText(), step.name);
        EXPECT_EQ (panel.altOutputValueBox.isVisible(), step.mode > 0);
        EXPECT_EQ (panel.altSendButton.isVisible(), step.mode > 0);
        EXPECT_EQ (node (2).altPort.isVisible(), step.mode > 0) << "the node follows the mode";

        if (step.mode == 1)
        {
            typeInto (panel.altOutputValueBox.label, "5");
            EXPECT_EQ ((double) event[ModelIds::AltOutputValue], 5.0);
            screenshot ("input-inspector-event-toggle");

            // Toggle alternates the two ports' values, one trigger each; the alternative value
            // follows the strength while its "Velocity Sensitive" is on, and not once it is off.
            ASSERT_TRUE ((bool) event[ModelIds::AltOutputVelocitySensitive]);
            const auto triggerTwice = [this]
            {
                // Lets the last Tap run out and then drops what it sent, so that both triggers
                // below start from a released input.
                advance (InputCombination::eventReleaseDelayMs);
                log.take();

                for (int trigger = 0; trigger < 2; ++trigger)
                {
                    feed ("Tap", 0.9f);
                    // Without this release the second Tap would fall into the first one's event
                    // and not count as a trigger.
                    advance (InputCombination::eventReleaseDelayMs);
                }

                return log.take();
            };
            // The first trigger sends the main value 64, the second the alternative one scaled by
            // the strength: 5 * 0.9 = 4.5. Two triggers make a full round, so the next call begins
            // with the main value again.
            EXPECT_EQ (triggerTwice(), std::vector<float> ({64.0f, 5.0f * 0.9f}));
            click (panel.altVelocityButton);
            EXPECT_FALSE ((bool) event[ModelIds::AltOutputVelocitySensitive]);
            EXPECT_EQ (triggerTwice(), std::vector<float> ({64.0f, 5.0f}));
        }
    }

    // The loop has ended in mode 0, so a single port is in use and one click has to give exactly
    // one value.
    log.take();
    click (panel.sendButton);
    sync();
    EXPECT_EQ (log.take(), std::vector<float> ({64.0f})) << "Send sends the main value once";
}

TEST_F (InputEditorsWindowTest, AQualifierOnlyCombinationHidesTheStrengthGraphAndSwitches)
{
    MappingInput::updateType (addMappingInput (scene(), "Thumb", InputType::qualifier));
    ASSERT_TRUE (pumpUntil ([this] { return canvas().getNumInputNodes() == 3; }));
    auto& inspector = inspect (2);
    auto& panel = *inspector.eventPanel;
    EXPECT_TRUE (panel.isVisible());
    EXPECT_FALSE (panel.eventGraph.isVisible());
    EXPECT_FALSE (panel.velocityButton.isVisible());

    // The input goes in through the open page, and the panel's parts are checked without a wait.
    addThroughPage (inspector, describeInput (deviceId, InputType::event, "Tap", 1));
    EXPECT_TRUE (panel.eventGraph.isVisible()) << "an Event input brings them back";
    EXPECT_TRUE (panel.velocityButton.isVisible());

    // A Movement input makes it a movement mapping: the page swaps its panels without being rebuilt.
    addThroughPage (inspector, describeInput (deviceId, InputType::movement, "Roll", 0));
    ASSERT_TRUE (pumpUntil ([&] { return inspector.movementPanel->isVisible(); }));
    EXPECT_FALSE (panel.isVisible());
    // Compares addresses: it is the same page object as before, not a new one that looks alike.
    EXPECT_EQ (page(), &inspector);
}

TEST_F (InputEditorsWindowTest, TheMovementPanelEditsTheRangeAndTheThresholdOfTheMapping)
{
    patch (0, 0);
    auto tree = inputs().getChild (0);
    auto& inspector = inspect (0);
    auto& panel = *inspector.movementPanel;
    EXPECT_TRUE (panel.isVisible());
    EXPECT_FALSE (inspector.eventPanel->isVisible()) << "a movement mapping has no event settings";
    screenshot ("input-inspector-movement-settings");

    typeInto (panel.outputMaxBox.label, "50");
    typeInto (panel.outputMinBox.label, "10");
    EXPECT_EQ ((double) tree[ModelIds::OutputMax], 50.0);
    EXPECT_EQ ((double) tree[ModelIds::OutputMin], 10.0);

    // A long run of digits is never stored as infinity.
    typeInto (panel.outputMaxBox.label, juce::String::repeatedString ("9", 60));
    EXPECT_TRUE (std::isfinite ((double) tree[ModelIds::OutputMax]));
    typeInto (panel.outputMaxBox.label, "50");

    log.take();
    feed ("Pitch", 1.0f);
    EXPECT_EQ (log.take(), std::vector<float> ({50.0f})) << "the top of the input range maps to Output Max";

    // "Set Max" takes the live value, which then is the top of the range.
    feed ("Pitch", 0.8f);
    click (panel.setMaxButton);
    // The fed value is a float, and 0.8 as a float is not quite 0.8 as a double, hence the
    // tolerance.
    EXPECT_NEAR ((double) tree[ModelIds::InputMax], 0.8, 1e-6);
    // Moves the mapping away from the top, and the log is emptied after that. The next 0.8 is then
    // a real change, and being the new top of the range it gives 50.
    feed ("Pitch", 0.4f);
    log.take();
    feed ("Pitch", 0.8f);
    EXPECT_EQ (log.take(), std::vector<float> ({50.0f}));
    EXPECT_FALSE (panel.setMaxButton.getToggleState()) << "Set Max does not toggle";

    // The value mode.
    ASSERT_TRUE (chooseFromComboBox (panel.typeBox, 1));
    ASSERT_TRUE (pumpUntil ([&] { return (int) tree[ModelIds::InputValueMode] == 1; })) << "\"Change\" writes 1";
    // Sent synchronously, so the tree is already written when the next line reads it.
    panel.typeBox.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ ((int) tree[ModelIds::InputValueMode], 0);

    // The threshold mode swaps the output range for onset and release.
    click (panel.thresholdButton);
    EXPECT_TRUE ((bool) tree[ModelIds::MovementThresholdEnabled]);
    ASSERT_TRUE (pumpUntil ([&] { return panel.thresholdButton.getButtonText() == "On"; }));
    EXPECT_FALSE (panel.outputMaxBox.isVisible());
    EXPECT_TRUE (panel.onsetValueBox.isVisible());
    // Onset and release take over the exact places of Output Max and Output Min, so only one of
    // each pair may be visible at a time.
    EXPECT_EQ (panel.onsetValueBox.getBounds(), panel.outputMaxBox.getBounds());
    EXPECT_EQ (panel.releaseValueBox.getBounds(), panel.outputMinBox.getBounds());
    screenshot ("input-inspector-movement-threshold");

    // Dragging in the graph sets the threshold, held inside 0 ... 1.
    auto& graph = panel.signalGraph;
    // The top of the graph is 1 and the bottom 0: a quarter of the way down gives 0.75. The 2 px
    // drag moves it slightly, which the tolerance of 0.05 allows for.
    const auto inside = graph.localPointToGlobal (juce::Point<int> (graph.getWidth() / 2, graph.getHeight() / 4));
    input::drag (inside, inside.translated (0, 2));
    ASSERT_TRUE (pumpUntil ([&] { return std::abs ((double) tree[ModelIds::MovementThreshold] - 0.75) < 0.05; }));
    // Ends well outside the graph, so the unlimited value would be far above 1. The comparison is
    // exact because the limit itself is stored.
    input::drag (inside, inside.translated (0, -3 * graph.getHeight()));
    ASSERT_TRUE (pumpUntil ([&] { return (double) tree[ModelIds::MovementThreshold] == 1.0; }))
        << "a drag above the graph ends at the top";
    input::drag (inside, inside.translated (0, 3 * graph.getHeight()));
    ASSERT_TRUE (pumpUntil ([&] { return (double) tree[ModelIds::MovementThreshold] == 0.0; }))
        << "a drag below the graph ends at the bottom";

    // Whoever else writes it, the threshold stays inside 0 ... 1.
    tree.setProperty (ModelIds::MovementThreshold, 1.7, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return (double) tree[ModelIds::MovementThreshold] == 1.0; }));
    // Sets the middle value that the onset check and the drag with the threshold off both start
    // from.
    tree.setProperty (ModelIds::MovementThreshold, 0.5, nullptr);
    pumpFor (50);

    // Onset: rising through the threshold sends the onset value once.
    typeInto (panel.onsetValueBox.label, "99");
    // Brings the input below the threshold of 0.5 and drops whatever that sends. Then 0.9 crosses
    // it and sends 99, while 0.95 stays above and sends nothing more.
    feed ("Pitch", 0.1f);
    log.take();
    feed ("Pitch", 0.9f);
    feed ("Pitch", 0.95f);
    EXPECT_EQ (log.take(), std::vector<float> ({99.0f}));

    // With the threshold off, a drag changes nothing.
    click (panel.thresholdButton);
    ASSERT_TRUE (pumpUntil ([&] { return panel.thresholdButton.getButtonText() == "Off"; }));
    input::drag (inside, inside.translated (0, 10));
    // Nothing is expected to happen, so there is no condition to wait for. The fixed time gives an
    // unwanted change the chance to show.
    pumpFor (200);
    EXPECT_EQ ((double) tree[ModelIds::MovementThreshold], 0.5);

    // The reset message.
    click (panel.resetButton);
    EXPECT_TRUE ((bool) tree[ModelIds::ShouldSendResetMessages]);
    EXPECT_TRUE (pumpUntil ([&] { return panel.resetButton.getButtonText() == "On"; }));
}

TEST_F (InputEditorsWindowTest, TheWarpDisplayFollowsTheDiagonalAndResetsWithAlt)
{
    struct Case
    {
        juce::Point<float> position;
        double warp;
    };

    // On the diagonal the warp is twice the relative position minus 1: 25 of 100 gives -0.5 and 75
    // gives 0.5. Positions outside the display are held at -1 and 1.
    for (const auto& c : {Case{{0.0f, 0.0f}, -1.0}, Case{{50.0f, 50.0f}, 0.0}, Case{{100.0f, 100.0f}, 1.0},
                          Case{{-20.0f, -20.0f}, -1.0}, Case{{25.0f, 25.0f}, -0.5}, Case{{75.0f, 75.0f}, 0.5},
                          Case{{140.0f, 130.0f}, 1.0}})
        EXPECT_NEAR (WarpFactorComponent::warpForPosition (c.position, 100.0f, 100.0f), c.warp, 1e-5)
            << c.position.toString();

    // With no width or height there is nothing to divide by, and the result is the straight line.
    EXPECT_EQ (WarpFactorComponent::warpForPosition ({3.0f, 3.0f}, 0.0f, 0.0f), 0.0) << "an empty display";

    patch (0, 0);
    auto tree = inputs().getChild (0);
    auto& inspector = inspect (0);
    auto& warp = inspector.movementPanel->warpDisplay;
    // The drag below ends at (2, 2), where the warp is 4 / width - 1. That is under the -0.8
    // waited for only if the display is wider than 20 px.
    ASSERT_GT (warp.getWidth(), 20);

    input::drag (warp.localPointToGlobal (warp.getLocalBounds().getCentre()),
                 warp.localPointToGlobal (juce::Point<int> (2, 2)));
    ASSERT_TRUE (pumpUntil ([&] { return (double) tree[ModelIds::WarpFactor] < -0.8; }));
    screenshot ("input-inspector-warp-bent");

    // The warp bends the mapping: halfway in gives less than halfway out... or more, for this direction.
    log.take();
    feed ("Pitch", 0.5f);
    const auto bent = log.take();
    ASSERT_EQ (bent.size(), 1u);
    // A straight line would give 63.5 for the middle, so the bent one has to be above 73.5.
    EXPECT_GT (bent[0], 127.0f / 2.0f + 10.0f) << "a curve rising fast maps the middle high";

    click (warp, {"alt"});
    ASSERT_TRUE (pumpUntil ([&] { return (double) tree[ModelIds::WarpFactor] == 0.0; }));
    // Moves the input away from 0.5, where it still stands, so that feeding 0.5 again is a change
    // and is sent. Half of 127 is 63.5.
    feed ("Pitch", 0.0f);
    log.take();
    feed ("Pitch", 0.5f);
    EXPECT_EQ (log.take(), std::vector<float> ({63.5f})) << "a straight line maps the middle to the middle";
}

TEST_F (InputEditorsWindowTest, AStreamFromAnOscProgramMovesTheSignalGraphWhileThePageShows)
{
    // A generic OSC device on 127.0.0.1 whose "/fader" feeds a third mapping input.
    constexpr int oscDeviceId = 24601;
    // The manager needs the type's factory before createDevice() can build a device from the node.
    OSCInterface::registerDeviceType();
    const int port = findFreePortWithOffset (0);
    ASSERT_GT (port, 0);
    auto device = makeOscDeviceNode (oscDeviceId, port, "/fader", "OSC_fader");
    deviceNodes.add (device);
    manager->createDevice (device);
    ASSERT_TRUE (pumpUntil ([&] { return manager->getDevice (oscDeviceId) != nullptr; }));

    // The mapping gets its input before it joins the list, so the canvas sees it complete from the
    // start.
    auto mapping = makeMappingInputNode();
    InputCombination::addInput (mapping.getOrCreateChildWithName (ModelIds::INPUTCOMBINATION, nullptr), oscDeviceId,
                                OscInterfaceIds::deviceType.toString(), "OSC_fader", toInt (InputType::movement));
    inputs().appendChild (mapping, nullptr);
    sync();
    ASSERT_TRUE (pumpUntil ([this] { return canvas().getNumInputNodes() == 3; }));
    patch (2, 0);

    auto& inspector = inspect (2);
    auto& graph = inspector.movementPanel->signalGraph;
    auto& warp = inspector.movementPanel->warpDisplay;
    ASSERT_TRUE (graph.isTimerRunning()) << "the page is showing";
    ASSERT_TRUE (warp.isTimerRunning());

    {
        // 100 values a second, as an OSC program streaming a fader would send them.
        OscSender sender (port);
        // A sine between 0.05 and 0.95: it changes with each message and does not reach 0, which
        // the wait below takes as "nothing written yet". One wave takes about 31 messages, or 0.3
        // seconds.
        RepeatingSender stream (std::chrono::milliseconds (10), [&sender] (int i)
                                { sender.sendFloats ("/fader", {0.5f + 0.45f * std::sin ((float) i * 0.2f)}); });

        // Index 150 is halfway into the ring of 300 values, which was cleared when the page was
        // opened. A value there means a good part of the line has been written.
        ASSERT_TRUE (pumpUntil ([] { return SignalHistory::getInstance().getValue (150) != 0.0f; }, 10000))
            << "the values reach the history";
        const auto first = graph.createComponentSnapshot (graph.getLocalBounds());
        const auto firstDot = warp.createComponentSnapshot (warp.getLocalBounds());
        // About 40 messages, more than one whole wave, so line and dot have clearly moved on.
        pumpFor (400);
        const auto second = graph.createComponentSnapshot (graph.getLocalBounds());
        const auto secondDot = warp.createComponentSnapshot (warp.getLocalBounds());
        screenshot ("input-signal-graph-live");

        EXPECT_GT (changedPixels (first, second), 50) << "the line moved between the two frames";
        EXPECT_GT (changedPixels (firstDot, secondDot), 4) << "the live dot moved along the warp curve";
    }

    // The timers are checked right after the call, with no message loop run: the page has to stop
    // and start them as its visibility changes.
    inspector.setVisible (false);
    EXPECT_FALSE (graph.isTimerRunning()) << "a hidden page stops its repaints";
    EXPECT_FALSE (warp.isTimerRunning());
    inspector.setVisible (true);
    EXPECT_TRUE (graph.isTimerRunning());
    EXPECT_TRUE (warp.isTimerRunning());
}

TEST_F (InputEditorsWindowTest, AStreamOfTriggersMovesTheEventGraphAndAClickSetsTheThreshold)
{
    MappingInput::updateType (addMappingInput (scene(), "Tap", InputType::event));
    ASSERT_TRUE (pumpUntil ([this] { return canvas().getNumInputNodes() == 3; }));
    auto combination = inputs().getChild (2).getChildWithName (ModelIds::INPUTCOMBINATION);
    auto& inspector = inspect (2);
    auto& graph = inspector.eventPanel->eventGraph;
    ASSERT_GT (graph.getWidth(), 100) << "wide enough for the line";

    {
        // The test device's receive thread: 100 hits a second of changing strength, the mapping
        // clock moving on in step (hits closer than the event window count as one trigger).
        auto device = manager->getDevice (deviceId);
        RepeatingSender stream (std::chrono::milliseconds (10),
                                [this, device] (int i)
                                {
                                    // The strength rises by 0.1 every ten hits, from 0.3 to 0.9,
                                    // and starts over: hit 25 gives 25 / 10 = 2 and so 0.5. The
                                    // division is meant to be a whole-number one and is done
                                    // before the cast.
                                    const float strength = 0.3f + 0.1f * (float) (i / 10 % 7);
                                    device->setInputValue (juce::Identifier ("Tap"), strength);
                                    clock.advance (10);
                                });

        // A second of hits fills part of the graph before the first frame is taken.
        pumpFor (1000);
        const auto first = graph.createComponentSnapshot (graph.getLocalBounds());
        pumpFor (400);
        const auto second = graph.createComponentSnapshot (graph.getLocalBounds());
        screenshot ("input-event-graph-live");
        EXPECT_GT (changedPixels (first, second), 50) << "the triggers move along the graph";
    }

    // A quarter of the way down, which is 0.75 on a scale with 1 at the top. The tolerance of 0.03
    // covers the rounding to whole pixels.
    const auto point = graph.localPointToGlobal (juce::Point<int> (graph.getWidth() / 2, graph.getHeight() / 4));
    // Pressing alone has to set the threshold. The button is still down at the end of the test,
    // and the fixture's TearDown() lets go of it.
    input::clickAndHold (point);
    pumpFor (150);
    EXPECT_NEAR ((double) combination[ModelIds::InputEventThreshold], 0.75, 0.03)
        << "a click in the graph sets the combination's threshold";
}

TEST_F (InputEditorsWindowTest, ADoubleClickInTheDeviceInputListAddsTheInputToTheShownMapping)
{
    auto combination = inputs().getChild (0).getChildWithName (ModelIds::INPUTCOMBINATION);
    DeviceInputSelectorComponent selector;
    selector.setName ("Zarvin Device Inputs Beside The Editors");
    // To the right of the editor window, which ends at x 1300, so neither covers the other and
    // clicks reach the one they are meant for.
    ASSERT_TRUE (input::showWindow (selector, {1310, 0, 280, 200}));

    const auto clickRow = [] (juce::ListBox& list, int row)
    {
        input::waitOutDoubleClick();
        // The true asks for the row's place in the list component's own coordinates, which
        // clickIn() needs. The margin keeps the click off the row's edges.
        input::clickIn (list, list.getRowPosition (row, true).reduced (10, 2));
    };
    // The three lists depend on each other: the device fills the list of input sets and the chosen
    // set fills the list of inputs. Each wait has to come before the next click, or the row would
    // not be there yet.
    clickRow (selector.getDeviceList(), 0);
    ASSERT_TRUE (pumpUntil ([&] { return selector.getInputSetModel().setNames.size() == 4; }));
    clickRow (selector.getInputSetList(), 3);
    ASSERT_TRUE (pumpUntil ([&] { return selector.getInputModel().rows.size() == 2; }));
    // The list shows "Button A" with a space, while the id stored in the combination below is
    // "ButtonA".
    ASSERT_EQ (selector.getInputModel().rows[0].text, "Button A");
    const auto doubleClickRow = [&] (int row)
    {
        auto& list = selector.getInputList();
        input::waitOutDoubleClick();
        input::doubleClickAt (list.localPointToGlobal (list.getRowPosition (row, true).getCentre()));
        // A fixed wait instead of a condition, because the first use expects no change at all.
        pumpFor (200);
    };

    // No mapping input's page is shown: nothing happens.
    doubleClickRow (0);
    EXPECT_EQ (combination.getNumChildren(), 1);

    // The same double-click as before, now with a page open: the page is the one thing that
    // differs between the two outcomes.
    auto& inspector = inspect (0);
    doubleClickRow (0);
    ASSERT_TRUE (pumpUntil ([&] { return combination.getNumChildren() == 2; })) << "added as a drop would";
    EXPECT_EQ (combination.getChild (1)[ModelIds::InputId].toString(), "ButtonA");
    // Still one column with two inputs, since ButtonA comes from the same device as Pitch.
    EXPECT_EQ (inspector.combinationPanel->getBox().entries[0]->inputs.size(), 2);
    screenshot ("input-combination-added-by-double-click");
}
