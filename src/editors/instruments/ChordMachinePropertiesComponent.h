#pragma once

#include "editors/inputs/InputCombinationPanel.h"
#include "editors/instruments/ChordEditingPanel.h"
#include "editors/instruments/ChordSelectionPanel.h"
#include "editors/instruments/InputEventThresholdPanel.h"
#include "ui/IconButton.h"
#include "ui/Labels.h"
#include "ui/MidiOutputComboBox.h"
#include "ui/NumberBox.h"
#include "ui/PropertiesComponent.h"
#include "ui/ZarvinComboBox.h"
#include "ui/ZarvinTextButton.h"

/** The inspector page of a chord machine. Its header edits the trigger mode,
    whether chords sound on into the next scene, "Stop all chords", a
    transposition of all twelve chords, the MIDI channel and the output port;
    its strip holds the current chord's inputs and its trigger threshold (left
    out while the chord listens to qualifiers only), the "Chord" panel that
    picks the current chord and the "Edit" panel that edits it. Every 50 ms the
    threshold graph takes the strength of the latest chord trigger. Nothing
    here is undoable. Message thread only. */
class ChordMachineInspectorComponent : public InspectorComponent,
                                       private juce::Button::Listener,
                                       private juce::ValueTree::Listener,
                                       private juce::Timer
{
public:
    explicit ChordMachineInspectorComponent (const juce::ValueTree& instrument);
    ~ChordMachineInspectorComponent() override;

    void resizeHeader (juce::Rectangle<int> area) override;
    /** Only the current chord's inputs and threshold; the threshold only while
        its combination holds anything but qualifiers. */
    bool shouldShowPanel (std::shared_ptr<InspectorPanelComponent> panel) override;

    /** Shifts every note of every chord, folding notes that would leave 0..127
        back by octaves into 116..127 or 0..11, renames the chords and reloads
        the current one. */
    void transposeAllChords (int semitones);

    /** The shift "Transpose" applies, as chosen in the amount box. */
    int getTransposeAmount() const noexcept { return transposeAmount; }

    int currentChord = 0;
    juce::ValueTree instrumentTree;
    RegularLabel toLabel;
    MidiOutputComboBox portBox;
    IntegerNumberBox channelBox;
    ZarvinTextButton modeButton;
    IconButton sustainButton;
    RegularLabel modeLabel, channelLabel;
    ZarvinTextButton stopButton;
    std::vector<std::shared_ptr<InputCombinationPanel>> inputPanels;
    std::vector<std::shared_ptr<InputEventThresholdPanel>> thresholdPanels;
    std::shared_ptr<ChordSelectionPanel> selectionPanel;
    std::shared_ptr<ChordEditingPanel> editingPanel;
    ZarvinComboBox transposeAmountBox;
    ZarvinTextButton transposeButton;

private:
    void updateModeButton (int mode);

    void buttonClicked (juce::Button*) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void timerCallback() override;

    /** The current chord when it is one of the twelve, else -1. */
    int getShownChord() const noexcept;

    int transposeAmount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordMachineInspectorComponent)
};
