/*
 * Builds the inspector page of a mapping output and keeps it in step with the node's ValueTree.
 * Header switches write to the tree, and the listener then sets the buttons and lays the header
 * out again. A selection in the output list arrives as a command message, which scrolls the list
 * and hands the chosen output to the settings panel.
 */
#include "editors/outputs/MappingOutputPropertiesComponent.h"

#include "core/HelpText.h"
#include "core/ModelIds.h"
#include "editors/outputs/OutputKindViews.h"
#include "outputs/OutputIds.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

#include <limits>

MappingOutputInspectorComponent::MappingOutputInspectorComponent (const juce::ValueTree& node)
    : mappingOutput (node)
{
    // Made first because the type panel needs its list, but added second, so that the page runs
    // types, list, settings.
    outputListPanel = std::make_shared<OutputListPanel> (mappingOutput, this);
    typePanel = addPanel<OutputFormatSelectorPanel> (outputListPanel->list);
    addAndMakeVisible (*outputListPanel);
    panels.push_back (outputListPanel);
    settingsPanel = addPanel<OutputSettingsPanel>();

    auto name = mappingOutput.getPropertyAsValue (ModelIds::Name, nullptr);
    setNameValue (name, HelpText::getText (67));
    auto mute = mappingOutput.getPropertyAsValue (ModelIds::Mute, nullptr);
    showMuteButton (mute);
    auto solo = mappingOutput.getPropertyAsValue (ModelIds::Solo, nullptr);
    showSoloButton (solo);
    setIcon (Icons::get (Icons::mappingOutput));
    resized();

    valueBox.label.setTooltip (HelpText::getText (66));
    valueBox.value.referTo (mappingOutput.getPropertyAsValue (ModelIds::OutputValue, nullptr));
    // Infinite limits on both sides leave the value unrestricted.
    valueBox.setRange (-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), {});
    addAndMakeVisible (valueBox);

    const auto setUpButton = [this] (ZarvinTextButton& button, const juce::String& text, int helpId)
    {
        button.setButtonText (text);
        // A click does not flip the button by itself. The state follows the tree in
        // valueTreePropertyChanged, so the two cannot drift apart.
        button.setClickingTogglesState (false);
        button.setTooltip (HelpText::getText (helpId));
        button.setColour (juce::TextButton::buttonColourId, findColour (ZarvinLookAndFeel::blackTintColourId));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff000000));
        addAndMakeVisible (button);
        button.addListener (this);
    };

    setUpButton (initialiserButton, "Initialiser", 52);
    initialiserButton.setToggleState ((bool) mappingOutput[ModelIds::Initialiser], juce::dontSendNotification);
    setUpButton (exitMessageButton, "Exit Message", 30);
    exitMessageButton.setToggleState ((bool) mappingOutput[ModelIds::ExitMessage], juce::dontSendNotification);
    setUpButton (sendValueButton, "Send Value", 70);

    mappingOutput.addListener (this);
    resized();
}

MappingOutputInspectorComponent::~MappingOutputInspectorComponent()
{
    mappingOutput.removeListener (this);
    initialiserButton.removeListener (this);
    exitMessageButton.removeListener (this);
    sendValueButton.removeListener (this);
}

void MappingOutputInspectorComponent::inspectorShown()
{
    // Signals the first output to its listeners without changing a stored value; with no outputs
    // there is nothing to signal.
    if (mappingOutput.getNumChildren() > 0)
        mappingOutput.getChild (0).sendPropertyChangeMessage (OutputIds::Display);
}

// Fills the header from the right. In an area 400 wide from x 0, "Exit Message" takes the slot 330
// to 400 and "Initialiser" 258 to 328, then the value 216 to 256 and "Send Value" 154 to 214. Each
// control sits one pixel inside its slot.
void MappingOutputInspectorComponent::resizeHeader (juce::Rectangle<int> area)
{
    const auto place = [&area] (juce::Component& control, int width)
    {
        const auto slot = area.removeFromRight (juce::jmin (width, area.getWidth()));
        control.setBounds (slot.getX() + 1, area.getY() + 1, juce::jmax (slot.getWidth() - 2, 0),
                           juce::jmax (area.getHeight() - 2, 0));
    };
    const auto gap = [&area] (int width) { area.removeFromRight (juce::jmin (width, area.getWidth())); };

    place (exitMessageButton, 70);
    gap (2);
    place (initialiserButton, 70);

    const bool showValue = (bool) mappingOutput[ModelIds::Initialiser] || (bool) mappingOutput[ModelIds::ExitMessage];
    valueBox.setVisible (showValue);
    sendValueButton.setVisible (showValue);

    if (showValue)
    {
        gap (2);
        place (valueBox, 40);
        gap (2);
        place (sendValueButton, 60);
    }
}

void MappingOutputInspectorComponent::handleCommandMessage (int index)
{
    // JUCE delivers command messages later than they are posted, so the output may have been
    // removed meanwhile. An index of -1 passes on purpose and gives the settings panel an invalid
    // tree.
    if (index >= mappingOutput.getNumChildren())
        return;

    const auto output = index >= 0 ? mappingOutput.getChild (index) : juce::ValueTree();
    auto& list = outputListPanel->list;

    if (auto* row = list.getRow (list.getSelectedIndex()))
    {
        const int y = row->getY();
        // A row within the first view height scrolls to the top, a lower one to its own position:
        // with a view 200 high, a row at 150 gives 0 and one at 240 gives 240.
        outputListPanel->viewport.setViewPosition (0, y < outputListPanel->viewport.getHeight() ? 0 : y);
    }

    settingsPanel->showOutput (output);
}

void MappingOutputInspectorComponent::buttonClicked (juce::Button* button)
{
    if (button == &initialiserButton)
        OutputKindViews::toggleMappingOutputFlag (mappingOutput, ModelIds::Initialiser);
    else if (button == &exitMessageButton)
        OutputKindViews::toggleMappingOutputFlag (mappingOutput, ModelIds::ExitMessage);
    else if (button == &sendValueButton)
        mappingOutput.sendPropertyChangeMessage (ModelIds::SendMessageButtonPressed);
}

void MappingOutputInspectorComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node != mappingOutput)
        return;

    if (property == ModelIds::Initialiser)
        initialiserButton.setToggleState ((bool) mappingOutput[property], juce::dontSendNotification);
    else if (property == ModelIds::ExitMessage)
        exitMessageButton.setToggleState ((bool) mappingOutput[property], juce::dontSendNotification);

    // The two flags decide whether the value and "Send Value" are shown, and that happens in
    // resizeHeader().
    resized();
}
