/*
 * Builds the inspector page by binding the header controls and two panels to one instrument tree,
 * so an edit in a control reaches the tree without further code here.
 */
#include "editors/instruments/NoteMatrixPropertiesComponent.h"

#include "core/HelpText.h"
#include "editors/instruments/InstrumentHeader.h"
#include "outputs/InstrumentIds.h"
#include "ui/Icons.h"

NoteMatrixInspectorComponent::NoteMatrixInspectorComponent (const juce::ValueTree& instrument)
    : instrumentTree (instrument)
{
    auto name = instrumentTree.getPropertyAsValue (InstrumentIds::Name, nullptr);
    setNameValue (name, "Click to change the name of this Note Matrix");
    setIcon (Icons::get (Icons::noteMatrix));
    auto mute = instrumentTree.getPropertyAsValue (InstrumentIds::Mute, nullptr);
    showMuteButton (mute);
    auto solo = instrumentTree.getPropertyAsValue (InstrumentIds::Solo, nullptr);
    showSoloButton (solo);

    inputPanel = addPanel<InputCombinationPanel> (false, true, true);
    // A ValueTree is a handle, so both panels are given the nodes of this instrument and not
    // copies.
    inputPanel->setInputCombination (instrumentTree.getChildWithName (InstrumentIds::INPUTCOMBINATION));
    editPanel = addPanel<NoteMatrixEditPanel> (instrumentTree);

    InstrumentHeader::setUpSustainButton (sustainButton, instrumentTree, InstrumentIds::EndNotesUponSceneSwitch, 118);
    addAndMakeVisible (sustainButton);
    InstrumentHeader::setUpChannelAndPort (instrumentTree, channelBox, channelLabel, toLabel, portBox);

    // The casts give the differing control types one common pointer type, which the braced list
    // needs to be iterated.
    for (juce::Component* c : {(juce::Component*) &channelBox, (juce::Component*) &channelLabel,
                               (juce::Component*) &toLabel, (juce::Component*) &portBox})
        addAndMakeVisible (c);
}

void NoteMatrixInspectorComponent::resizeHeader (juce::Rectangle<int> area)
{
    InstrumentHeader::Slicer slicer{area};
    // The cuts run from the right edge inwards, so the row reads channelLabel, channelBox,
    // toLabel, portBox; swapping calls moves the controls.
    portBox.setBounds (slicer.right (110, true));
    toLabel.setBounds (slicer.right (20, false));
    channelBox.setBounds (slicer.right (30, true));
    channelLabel.setBounds (slicer.right (80, false));
    sustainButton.setBounds (slicer.left (22, true));
}
