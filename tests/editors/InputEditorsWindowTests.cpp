// The mapping input node, its inspector page and the input combination editor
// as a performer meets them: a real window under Xvfb with the canvas and the
// inspector host, real clicks and typing from xdotool, and then the tree and
// what device values do through the mapping. Screenshots go to the gallery.

#include "CanvasTestFixture.h"
#include "EditorWindowFixture.h"
#include "core/DialogService.h"
#include "devices/DeviceIds.h"
#include "editors/inputs/MappingInputComponent.h"
#include "editors/inputs/MappingInputInspectorComponent.h"
#include "model/SignalHistory.h"
#include "support/DesktopInput.h"
#include "ui/InspectorContainerComponent.h"

using namespace zarvin::test;

namespace
{
namespace input = DesktopInput;

/** Records the notices the editors show instead of opening windows. */
struct NoticeRecorder : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question& question) override
    {
        questions.add (question.title + ": " + question.message);
        return answer;
    }
    void noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon) override
    {
        notices.add (title + ": " + message);
    }

    juce::StringArray questions, notices;
    int answer = 1;
};

juce::var describeInput (int deviceId, InputType type, const juce::String& name, int inputSet)
{
    return juce::Array<juce::var> ({"DeviceInput", deviceId, toInt (type), name, inputSet});
}

juce::ValueTree makeCord (juce::int64 input, juce::int64 output, int port)
{
    return juce::ValueTree (ModelIds::CONNECTEDNODE, {{ModelIds::MappingInputUniqueId, input},
                                                      {ModelIds::MappingOutputUniqueId, output},
                                                      {ModelIds::MappingInputPortNumber, port}});
}

class InputEditorsWindowTest : public EditorWindowTest
{
protected:
    void SetUp() override { showEditorWindow ("Zarvin Input Editors Test", 420, {0, 0, 1300, 760}); }

    MappingInputInspectorComponent* page()
    {
        return dynamic_cast<MappingInputInspectorComponent*> (
            InspectorContainerComponent::getInstance()->getCurrentInspector().get());
    }

    MappingInputComponent& node (int index) { return *canvas().getInputNode (index); }

    /** Clicks the body of a mapping input node and waits for its inspector page. */
    MappingInputInspectorComponent& inspect (int index)
    {
        auto& n = node (index);
        input::waitOutDoubleClick();
        input::clickAt (n.localPointToGlobal (juce::Point<int> (n.getWidth() - 30, n.getHeight() - 4)));
        pumpFor (150);
        EXPECT_TRUE (pumpUntil ([this] { return page() != nullptr && page()->isShowing(); }));
        return *page();
    }

    /** Adds a device input to the page's combination as a double-click in the device list does. */
    void addThroughPage (MappingInputInspectorComponent& inspector, const juce::var& description)
    {
        juce::DragAndDropTarget::SourceDetails details (description, nullptr, {});
        inspector.addDeviceInput (details);
        pumpFor (100);
    }

    /** Patches port 0 of a mapping input to a mapping output. */
    void patch (int inputIndex, int outputIndex, int port = 0)
    {
        cords().appendChild (
            makeCord (idOf (inputs().getChild (inputIndex)), idOf (outputs().getChild (outputIndex)), port), nullptr);
        sync();
        pumpFor (50);
    }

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

    EXPECT_EQ (movement.type, 1);
    EXPECT_EQ (event.type, 0);
    EXPECT_FALSE (event.altPort.isVisible());
    EXPECT_EQ (event.mainPort.getBounds(),
               juce::Rectangle<int> (event.getWidth() - 4, event.getHeight() / 2 - 5, 4, 11));
    screenshot ("input-node-movement-and-event");

    struct Case
    {
        int toggleMode;
        bool eventHasTwoPorts;
    };

    for (const auto& c : {Case{1, true}, Case{2, true}, Case{0, false}})
    {
        SCOPED_TRACE (c.toggleMode);
        eventTree.setProperty (ModelIds::ToggleMode, c.toggleMode, nullptr);
        inputs().getChild (0).setProperty (ModelIds::ToggleMode, c.toggleMode, nullptr);
        pumpFor (50);
        EXPECT_EQ (event.altPort.isVisible(), c.eventHasTwoPorts);
        EXPECT_EQ (event.altIndicator.isVisible(), c.eventHasTwoPorts);
        EXPECT_FALSE (movement.altPort.isVisible()) << "a movement mapping keeps one port";

        if (c.eventHasTwoPorts)
        {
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

    tree.setProperty (ModelIds::LabelColour, "ff202060", nullptr);
    pumpFor (50);
    EXPECT_EQ (n.labelColour, juce::Colour (0xff202060));
    EXPECT_EQ (n.mainPort.colour, juce::Colour (0xffffffff));
    EXPECT_EQ (n.nameLabel.findColour (juce::Label::textColourId), juce::Colour (0xffffffff));

    EXPECT_FALSE (n.showsInvalidOutline());
    stopDevice();
    ASSERT_TRUE (pumpUntil ([&] { return n.showsInvalidOutline(); })) << "the input's device went away";
    screenshot ("input-node-dark-and-invalid");
}

TEST_F (InputEditorsWindowTest, TheActivityLampLightsWhenTheMappingSendsAndDimsAfterwards)
{
    patch (0, 0);
    auto& lamp = node (0).mainIndicator;
    advance (MappingInput::activityNoticeMs); // ends what the set-up sent
    ASSERT_TRUE (pumpUntil ([&] { return lamp.getLevel() == 0.0f; }, 5000));

    feed ("Pitch", 0.7f);
    ASSERT_TRUE (pumpUntil ([&] { return lamp.getLevel() == 1.0f; })) << "a send lights the lamp";
    screenshot ("input-node-lamp-lit");
    pumpFor (300);
    EXPECT_EQ (lamp.getLevel(), 1.0f) << "it stays lit until the activity ends";

    advance (MappingInput::activityNoticeMs);
    EXPECT_TRUE (pumpUntil ([&] { return lamp.getLevel() > 0.0f && lamp.getLevel() < 1.0f; }, 5000)) << "then it dims";
    EXPECT_TRUE (pumpUntil ([&] { return lamp.getLevel() == 0.0f; }, 5000)) << "and goes dark";
}

TEST_F (InputEditorsWindowTest, EditingTheNameByDoubleClickStopsTheAutomaticName)
{
    auto tree = inputs().getChild (0);
    tree.setProperty (ModelIds::ShouldAutoGenerateName, true, nullptr);
    pumpFor (50);
    ASSERT_TRUE (pumpUntil ([&] { return tree[ModelIds::Name].toString() == "Pitch angle"; }));

    typeInto (node (0).nameLabel, "Tilt", true);
    EXPECT_EQ (tree[ModelIds::Name].toString(), "Tilt");
    EXPECT_FALSE ((bool) tree[ModelIds::ShouldAutoGenerateName]);

    InputCombination::addInput (tree.getChildWithName (ModelIds::INPUTCOMBINATION), deviceId,
                                MappingTestDevice::typeName.toString(), "Thumb", toInt (InputType::qualifier));
    pumpFor (50);
    EXPECT_EQ (tree[ModelIds::Name].toString(), "Tilt") << "adding an input no longer renames it";
}

TEST_F (InputEditorsWindowTest, AClickShowsTheInspectorAndMakesTheMappingTheCurrentOne)
{
    SignalHistory::getInstance().push (0.5f);
    auto& inspector = inspect (1);

    EXPECT_EQ (inspector.getMappingInput(), inputs().getChild (1));
    EXPECT_EQ (SignalHistory::getInstance().getValue ((SignalHistory::getInstance().getWriteIndex() + 299) % 300), 0.0f)
        << "the history is cleared for the new mapping";

    feed ("Roll", 0.25f);
    EXPECT_FLOAT_EQ (currentMappingInputMovement.load(), 0.25f) << "the inspected mapping feeds the live values";
    feed ("Pitch", 0.75f);
    EXPECT_FLOAT_EQ (currentMappingInputMovement.load(), 0.25f) << "other mappings do not";
    screenshot ("input-inspector-movement");
}

TEST_F (InputEditorsWindowTest, AutoNameFollowsTheSwitchAndARenameInTheHeaderTurnsItOff)
{
    auto tree = inputs().getChild (0);
    tree.setProperty (ModelIds::ShouldAutoGenerateName, false, nullptr);
    tree.setProperty (ModelIds::Name, "Mine", nullptr);
    auto& inspector = inspect (0);
    EXPECT_FALSE (inspector.autoNameButton.getToggleState());

    click (inspector.autoNameButton);
    EXPECT_TRUE ((bool) tree[ModelIds::ShouldAutoGenerateName]);
    EXPECT_TRUE (inspector.autoNameButton.getToggleState());
    EXPECT_EQ (tree[ModelIds::Name].toString(), "Pitch angle") << "switching it on regenerates the name";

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

    ASSERT_EQ (box.entries.size(), 1u);
    EXPECT_EQ (box.getWidth(), 250);

    // A second device of another kind gets a column of its own.
    const int otherId = 20002;
    startDevice (otherId);
    manager->getDeviceTree (otherId).setProperty (DeviceIds::UserDeviceName, "Second", nullptr);

    addThroughPage (inspector, describeInput (deviceId, InputType::qualifier, "Thumb", -1));
    addThroughPage (inspector, describeInput (otherId, InputType::qualifier, "ButtonA", 3));
    ASSERT_EQ (combination.getNumChildren(), 3);
    EXPECT_EQ (box.entries.size(), 2u);
    EXPECT_EQ (box.entries[0]->inputs.size() + box.entries[1]->inputs.size(), 3);
    EXPECT_EQ (box.getWidth(), 250) << "two columns fit the panel's width";
    screenshot ("input-combination-two-devices");

    // The mapping moves only while both qualifiers are held.
    log.take();
    feed ("Pitch", 0.5f);
    EXPECT_TRUE (log.take().empty()) << "the qualifiers are not held";
    feed ("Thumb", 1.0f);
    feed ("ButtonA", 1.0f, otherId);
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
    EXPECT_EQ (notices.notices[0], "Zarvin: Please only add the following input types to this input combination "
                                   "box: \n\nEvent\nQualifier\nMovement\n");

    addThroughPage (inspector, describeInput (4242, InputType::qualifier, "Thumb", -1));
    EXPECT_EQ (combination.getNumChildren(), 1) << "a device that is not in the project";
    EXPECT_EQ (notices.notices.size(), 1) << "and nothing is said";

    addThroughPage (inspector, juce::Array<juce::var> ({"DeviceInput", deviceId, 2}));
    EXPECT_EQ (combination.getNumChildren(), 1) << "a short description is ignored";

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

    click (*column.inputs[0]);
    EXPECT_EQ (box.selectedInputs.getNumSelected(), 1);
    click (*column.inputs[1], {"shift"});
    EXPECT_EQ (box.selectedInputs.getNumSelected(), 2);
    click (*column.inputs[1], {"shift"});
    EXPECT_EQ (box.selectedInputs.getNumSelected(), 1) << "a selected input is deselected, Shift or not";
    screenshot ("input-combination-selected");

    for (const auto* held : {"ctrl+BackSpace", "alt+BackSpace", "shift+BackSpace"})
    {
        input::pressKeys ({held});
        pumpFor (100);
        EXPECT_EQ (combination.getNumChildren(), 2) << held;
    }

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
    box.itemDragEnter (roll);
    auto& column = *box.entries[0];
    EXPECT_TRUE (column.inputs[0]->isHighlighted()) << "a movement input replaces the movement input";
    EXPECT_FALSE (column.inputs[1]->isHighlighted());
    EXPECT_FALSE (column.isHighlighted()) << "something is replaced, so no new slot";
    EXPECT_FALSE (box.showNewDeviceSlot);
    box.itemDragExit (roll);
    EXPECT_FALSE (column.inputs[0]->isHighlighted());

    juce::DragAndDropTarget::SourceDetails otherDevice (describeInput (777, InputType::qualifier, "X", -1), nullptr,
                                                        {});
    box.itemDragEnter (otherDevice);
    EXPECT_TRUE (box.showNewDeviceSlot) << "a device without a column gets a new slot";
    screenshot ("input-combination-drag-slot");
    box.itemDragExit (otherDevice);
}

TEST_F (InputEditorsWindowTest, AnInputOfAMissingDeviceReadsAsAnErrorAndCanBeInverted)
{
    auto tree = inputs().getChild (0);
    auto combination = tree.getChildWithName (ModelIds::INPUTCOMBINATION);
    InputCombination::addInput (combination, deviceId, MappingTestDevice::typeName.toString(), "Thumb",
                                toInt (InputType::qualifier));
    pumpFor (50);
    auto& inspector = inspect (0);
    auto& column = *inspector.combinationPanel->getBox().entries[0];
    ASSERT_EQ (column.inputs.size(), 2);
    auto& thumb = *column.inputs[1];
    EXPECT_EQ (thumb.getShownText(), "Thumb");

    input::waitOutDoubleClick();
    input::click (thumb, 3);
    ASSERT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    screenshot ("input-combination-invert-menu");
    input::pressKeys ({"Down", "Return"});
    ASSERT_TRUE (pumpUntil ([&] { return (bool) combination.getChild (1)[ModelIds::Inverted]; }));
    EXPECT_EQ (inspector.combinationPanel->getBox().entries[0]->inputs[1]->getShownText(), "Not Thumb");

    stopDevice();
    pumpFor (100);
    auto& rebuilt = *inspector.combinationPanel->getBox().entries[0];
    rebuilt.rebuildInputs();
    EXPECT_EQ (rebuilt.inputs[0]->getShownText(), "Error: Pitch");
    EXPECT_EQ (rebuilt.inputs[1]->getShownText(), "Error: Thumb") << "never \"Not Error\"";
}
