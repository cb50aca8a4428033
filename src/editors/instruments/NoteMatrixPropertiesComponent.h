#pragma once

#include "editors/inputs/InputCombinationPanel.h"
#include "editors/instruments/NoteMatrixEditPanel.h"
#include "ui/IconButton.h"
#include "ui/Labels.h"
#include "ui/MidiOutputComboBox.h"
#include "ui/NumberBox.h"
#include "ui/PropertiesComponent.h"

/** The inspector page of a note matrix: a header with whether notes sound on
    into the next scene, the MIDI channel and the output port, the inputs that
    play it (qualifiers and one movement) and the "Edit" panel of its notes. Nothing here is undoable. Message thread
   only. */
class NoteMatrixInspectorComponent : public InspectorComponent
{
public:
    explicit NoteMatrixInspectorComponent (const juce::ValueTree& instrument);

    void resizeHeader (juce::Rectangle<int> area) override;

    juce::ValueTree instrumentTree;
    IconButton sustainButton;
    RegularLabel channelLabel;
    IntegerNumberBox channelBox;
    RegularLabel toLabel;
    MidiOutputComboBox portBox;
    std::shared_ptr<InputCombinationPanel> inputPanel;
    std::shared_ptr<NoteMatrixEditPanel> editPanel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteMatrixInspectorComponent)
};
