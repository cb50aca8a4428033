/*
 * Builds the inspector page of one mapping input and keeps it in step with the value tree node it
 * edits. The constructor creates the panels and header controls, registers the listeners and then
 * calls update(), which copies the node's state into the page. From then on tree callbacks drive
 * it: a type change swaps the event and movement panels, and changes that affect the generated
 * name have it rebuilt. Renaming by hand is detected by comparing the name box's text before and
 * after the edit.
 */
#include "editors/inputs/MappingInputPropertiesComponent.h"

#include "core/HelpText.h"
#include "core/ModelIds.h"
#include "model/MappingInput.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

MappingInputInspectorComponent::MappingInputInspectorComponent (const juce::ValueTree& node)
    : mappingInput (node)
{
    combinationPanel = addPanel<InputCombinationPanel> (true, true, true);
    eventPanel = addPanel<EventDisplayPanel> (mappingInput);
    movementPanel = addPanel<MovementDisplayPanel> (mappingInput);

    auto name = mappingInput.getPropertyAsValue (ModelIds::Name, nullptr);
    setNameValue (name, HelpText::getText (63));
    setIcon (Icons::get (Icons::mappingInput));

    autoNameButton.setButtonText ("Auto Name");
    autoNameButton.setTooltip (HelpText::getText (62));
    autoNameButton.setColour (juce::TextButton::buttonColourId, findColour (ZarvinLookAndFeel::blackTintColourId));
    addAndMakeVisible (autoNameButton);

    autoNameButton.addListener (this);
    nameBox.addListener (this);
    // JUCE attaches the listener to this ValueTree object, not to the node it shares, so callbacks
    // arrive only while the page keeps mappingInput as a member.
    mappingInput.addListener (this);

    // Goes before resized() so that the first layout can use the node's real type instead of the
    // default 1 of cachedType.
    update();
    resized();
}

MappingInputInspectorComponent::~MappingInputInspectorComponent()
{
    mappingInput.removeListener (this);
    nameBox.removeListener (this);
    autoNameButton.removeListener (this);
}

void MappingInputInspectorComponent::update()
{
    combinationPanel->setInputCombination (mappingInput.getChildWithName (ModelIds::INPUTCOMBINATION));
    cachedType = (int) mappingInput[ModelIds::Type];
    // Sent without notification because a click message would run buttonClicked(), which would
    // flip the property straight back.
    autoNameButton.setToggleState ((bool) mappingInput[ModelIds::ShouldAutoGenerateName], juce::dontSendNotification);
}

void MappingInputInspectorComponent::addDeviceInput (const juce::DragAndDropTarget::SourceDetails& details)
{
    if (combinationPanel != nullptr)
        combinationPanel->addDeviceInput (details);
}

bool MappingInputInspectorComponent::shouldShowPanel (std::shared_ptr<InspectorPanelComponent> panel)
{
    // Type 1 shows the movement panel and type 0 the event panel; with another value neither
    // appears and only the combination panel remains.
    if (panel == movementPanel)
        return cachedType == 1;

    if (panel == eventPanel)
        return cachedType == 0;

    return true;
}

void MappingInputInspectorComponent::visibilityChanged()
{
    movementPanel->setLiveDisplaysRunning (isVisible());
}

void MappingInputInspectorComponent::resizeHeader (juce::Rectangle<int> area)
{
    const auto slot = area.removeFromLeft (juce::jmin (area.getWidth(), 70));
    // The button sits one pixel inside its slot: a header of 200 x 30 gives a slot of 70 x 30 and
    // a button of 68 x 28.
    autoNameButton.setBounds (slot.getX() + 1, slot.getY() + 1, juce::jmax (slot.getWidth() - 2, 0),
                              juce::jmax (slot.getHeight() - 2, 0));
}

void MappingInputInspectorComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The listener also hears changes in child nodes, so the node is compared to ignore a property
    // of the same name further down.
    if (property == ModelIds::Type && node == mappingInput)
    {
        cachedType = (int) mappingInput[ModelIds::Type];
        resized();
    }
    else if (property == ModelIds::ShouldAutoGenerateName && node == mappingInput)
    {
        autoNameButton.setToggleState ((bool) mappingInput[property], juce::dontSendNotification);
        MappingInput::updateGeneratedName (mappingInput);
    }
    else if (property == ModelIds::MovementThresholdEnabled)
    {
        // The movement panel chooses which controls to show from this property, so the page is
        // laid out again.
        resized();
    }
    else if (property == ModelIds::Inverted && node.hasType (ModelIds::INPUTIDENTIFIER))
    {
        MappingInput::updateGeneratedName (mappingInput);
    }
}

void MappingInputInspectorComponent::buttonClicked (juce::Button* button)
{
    // Only the property is flipped here; valueTreePropertyChanged() then updates the button and
    // the name.
    if (button == &autoNameButton)
        mappingInput.setProperty (ModelIds::ShouldAutoGenerateName,
                                  !(bool) mappingInput[ModelIds::ShouldAutoGenerateName], nullptr);
}

void MappingInputInspectorComponent::editorShown (juce::Label*, juce::TextEditor&)
{
    // Kept for editorHidden(): opening the editor on "Pad" and leaving it as "Pad" keeps automatic
    // naming on.
    nameAtEditStart = nameBox.getText();
}

void MappingInputInspectorComponent::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    // The box writes "Name" after this call; a real rename stops the automatic naming first.
    if (editor.getText() != nameAtEditStart)
        mappingInput.setProperty (ModelIds::ShouldAutoGenerateName, false, nullptr);
}
