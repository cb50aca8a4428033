/*
 * Shows one instrument node as a canvas box whose buttons, name, channel and port are bound
 * straight to the tree's properties, so edits reach the tree, and tree changes reach the widgets,
 * with no code here. Only the label colour comes through the tree listener, which recolours the
 * texts and repaints. A mouse press goes through the shared selection first, then picks the
 * inspector page by the node's type, and on a popup click opens the menu.
 */
#include "editors/canvas/InstrumentComponent.h"

#include "core/HelpText.h"
#include "editors/canvas/Clipboard.h"
#include "editors/canvas/PlainNodeFace.h"
#include "editors/canvas/SceneComponent.h"
#include "editors/instruments/ChordMachinePropertiesComponent.h"
#include "editors/instruments/NoteMatrixPropertiesComponent.h"
#include "editors/outputs/OutputKindViews.h"
#include "outputs/InstrumentIds.h"
#include "ui/Icons.h"
#include "ui/PropertiesContainerComponent.h"
#include "ui/ZarvinLookAndFeel.h"

InstrumentComponent::InstrumentComponent (const juce::ValueTree& node)
    : instrumentTree (node)
{
    setWantsKeyboardFocus (true);
    // Calls resized at once, before the children are added; that works because they are members
    // and already exist.
    setSize (140, 80);

    soloButton.getToggleStateValue().referTo (instrumentTree.getPropertyAsValue (InstrumentIds::Solo, nullptr));
    muteButton.getToggleStateValue().referTo (instrumentTree.getPropertyAsValue (InstrumentIds::Mute, nullptr));
    addAndMakeVisible (soloButton);
    addAndMakeVisible (muteButton);

    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    nameLabel.setText ("Instrument", juce::dontSendNotification);
    // Editing starts on a double click, so a single one is left for selecting the node.
    nameLabel.setEditable (false, true, false);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xffffa500));
    // Bound after setText: in the other order the placeholder would be written into the tree as
    // the instrument's name.
    nameLabel.getTextValue().referTo (instrumentTree.getPropertyAsValue (InstrumentIds::Name, nullptr));
    nameLabel.setTooltip (HelpText::getText (55));
    addAndMakeVisible (nameLabel);

    // The light header style of the inspector headers, without an outline.
    auto& channelLabel = channelBox.label;
    channelLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    channelLabel.setColour (juce::Label::backgroundWhenEditingColourId, findColour (ZarvinLookAndFeel::grey6ColourId));
    channelLabel.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    channelLabel.setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    channelBox.setRange (1, 16, "MIDI channel values must be between 1 and 16");
    channelBox.value.referTo (instrumentTree.getPropertyAsValue (InstrumentIds::MidiChannel, nullptr));
    channelLabel.setTooltip (HelpText::getText (53));
    addAndMakeVisible (channelBox);

    channelCaption.setText ("MIDI Ch", juce::dontSendNotification);
    channelCaption.setJustificationType (juce::Justification::right);
    channelCaption.setTooltip (HelpText::getText (53));
    addAndMakeVisible (channelCaption);

    portCaption.setText ("MIDI Port", juce::dontSendNotification);
    portCaption.setJustificationType (juce::Justification::right);
    portCaption.setTooltip (HelpText::getText (54));
    addAndMakeVisible (portCaption);

    portNameLabel.setColour (juce::Label::backgroundColourId, findColour (ZarvinLookAndFeel::whiteTint2ColourId));
    portNameLabel.setText ("Zarvin", juce::dontSendNotification);
    portNameLabel.getTextValue().referTo (instrumentTree.getPropertyAsValue (InstrumentIds::MidiOutputPort, nullptr));
    portNameLabel.setTooltip (HelpText::getText (54));
    addAndMakeVisible (portNameLabel);

    const auto buttonColour = findColour (ZarvinLookAndFeel::whiteTint2ColourId);
    muteButton.setColour (juce::TextButton::buttonColourId, buttonColour);
    soloButton.setColour (juce::TextButton::buttonColourId, buttonColour);

    typeText = getTypeText (instrumentTree);
    // Comes after the fixed colours above, since it replaces the black texts with ones that
    // contrast with the node's colour.
    updateFromTree();

    // A new node becomes the sole selection, so of several instruments made in a row the last
    // stays selected.
    Clipboard::selectOnly (this);
    instrumentTree.addListener (this);
    setTooltip (HelpText::getText (55));
}

InstrumentComponent::~InstrumentComponent()
{
    instrumentTree.removeListener (this);
    // Taken out by hand, because the entry would otherwise stay in the selection as a null one and
    // still count there.
    Clipboard::deselect (this);
}

// Empty text also tells mouseDown that there is no inspector page. A new kind needs a branch here,
// in createInspector and in paint's icon choice.
juce::String InstrumentComponent::getTypeText (const juce::ValueTree& instrument)
{
    const auto type = instrument[InstrumentIds::Type].toString();

    if (type == InstrumentIds::CHORDMACHINE.toString())
        return "Chord Machine";

    if (type == InstrumentIds::NOTEMATRIX.toString())
        return "Note Matrix";

    return {};
}

InspectorComponent* InstrumentComponent::createInspector()
{
    const auto type = instrumentTree[InstrumentIds::Type].toString();

    if (type == InstrumentIds::CHORDMACHINE.toString())
        return new ChordMachineInspectorComponent (instrumentTree);

    if (type == InstrumentIds::NOTEMATRIX.toString())
        return new NoteMatrixInspectorComponent (instrumentTree);

    return nullptr;
}

void InstrumentComponent::updateFromTree()
{
    applyNodeColour();
    resized();
}

void InstrumentComponent::applyNodeColour()
{
    nodeColour = PlainNodeFace::getLabelColour (instrumentTree);
    // At full strength this gives black on a bright colour and white on a dark one.
    const auto text = nodeColour.contrasting (1.0f);
    nameLabel.setColour (juce::Label::textColourId, text);

    // The captions and the channel follow too, so that they stay readable on a dark node.
    for (juce::Label* label :
         {(juce::Label*) &channelCaption, (juce::Label*) &portCaption, (juce::Label*) &channelBox.label})
        label->setColour (juce::Label::textColourId, text);
}

//==============================================================================
void InstrumentComponent::resized()
{
    // At 140 x 80 the name takes y 60 to 80, mute starts at x 117 and solo at x 96, both ending at
    // y 23. The rows then start at y 26 and 43, and the second ends at 57, clear of the name.
    const int w = getWidth(), h = getHeight();

    nameLabel.setBounds (5, h - 20, juce::jmax (w - 10, 0), 20);
    muteButton.setBounds (w - 5 - 18, 5, 18, 18);
    soloButton.setBounds (muteButton.getX() - 3 - 18, 5, 18, 18);

    const auto row = [w] (int y, juce::Component& box, juce::Component& caption)
    {
        // Cut from the right: of 130 pixels the box takes 45, the gap 1 and the caption the 84
        // left of its 90. The limits keep widths from going negative on a narrow node.
        auto area = juce::Rectangle<int> (5, y, juce::jmax (w - 10, 0), 14);
        box.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 45)));
        area.removeFromRight (juce::jmin (area.getWidth(), 1));
        caption.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 90)));
    };

    const int y1 = soloButton.getBottom() + 3;
    row (y1, channelBox, channelCaption);
    row (y1 + 17, portNameLabel, portCaption);
}

void InstrumentComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setGradientFill (
        juce::ColourGradient (OutputKindViews::darker (nodeColour), 0.0f, 0.0f, nodeColour, w, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);

    const auto type = instrumentTree[InstrumentIds::Type].toString();
    const int iconSlot = type == InstrumentIds::CHORDMACHINE.toString() ? Icons::chordMachine
                         : type == InstrumentIds::NOTEMATRIX.toString() ? Icons::noteMatrix
                                                                        : -1;

    if (iconSlot >= 0)
    {
        auto icon = Icons::get (iconSlot);
        g.setColour (nodeColour.contrasting (1.0f));
        g.fillPath (icon, icon.getTransformToScaleToFit (juce::Rectangle<float> (5.0f, 5.0f, 25.0f, 25.0f), true));
    }

    // Asked at each paint, so a changed selection shows only once the node is repainted.
    if (Clipboard::isSelected (this))
    {
        g.setColour (juce::Colour (0xffffa500));
        // Inset by 1 with a 2 pixel stroke, the outline covers the outermost 2 pixels and stays
        // inside the bounds.
        g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 4.0f, 2.0f);
    }
}

//==============================================================================
void InstrumentComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The listener also hears of changes in child nodes, hence the test for the node itself.
    if (node == instrumentTree && property == InstrumentIds::LabelColour)
    {
        applyNodeColour();
        repaint();
    }
}

void InstrumentComponent::mouseDown (const juce::MouseEvent& e)
{
    if (updateSelection (e))
    {
        // A kind without a page (the legacy note matrix) shows none.
        auto* host = InspectorContainerComponent::getInstance();

        if (typeText.isEmpty())
            host->clearInspector();
        else
            host->showInspectorFor (this);
    }

    if (e.mods.isPopupMenu())
    {
        // Done before the menu opens, because clipboard actions work on the selection and not on
        // the clicked node.
        if (auto* canvas = findParentComponentOfClass<SceneComponent>())
            canvas->selectIfNotSelected (this);

        showMenu();
    }
}

void InstrumentComponent::showMenu()
{
    const ColourItems colours (5);
    juce::PopupMenu menu;
    addEditItems (menu);
    menu.addSeparator();
    colours.addTo (menu);

    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safeThis = juce::Component::SafePointer<InstrumentComponent> (this), colours] (int result)
                        {
                            // The menu call returns at once and answers later, when the node may
                            // be gone and the local colour items are; hence the safe pointer and
                            // the copy. A result of 0 means dismissed, and one that
                            // performEditItem does not take goes to the colours.
                            if (safeThis != nullptr && result != 0 && !safeThis->performEditItem (result))
                                safeThis->performColourItem (result, colours);
                        });
}
