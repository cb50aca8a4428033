#pragma once

#include "editors/instruments/MidiNoteSelectorComponent.h"
#include "ui/Labels.h"
#include "ui/PropertiesPanelComponent.h"
#include "ui/RotaryDial.h"
#include "ui/ZarvinTextButton.h"

/** The "Edit" panel of a chord machine's page: edits the current chord
    ("CurrentChord") on a piano keyboard whose held keys are the chord's notes,
    with dials for its velocity and note spread, its name, "Test", "Clear",
    "Copy" and "Paste", and shifts by a semitone or an octave. Every edit goes
    to the tree without undo; the chord machine auditions the changed chord.
    Message thread only. */
class ChordEditingPanel : public InspectorPanelComponent,
                          private juce::MidiKeyboardState::Listener,
                          private juce::Slider::Listener,
                          private juce::Button::Listener,
                          private juce::ValueTree::Listener
{
public:
    explicit ChordEditingPanel (const juce::ValueTree& instrument);
    ~ChordEditingPanel() override;

    void selectChord (int index);
    void loadChord (const juce::ValueTree& chord);
    void updateChordName();
    /** Plays the current chord once (a "SendChord" notice on it). */
    void testChord();
    void transposeChord (int semitones);
    void copyChordNotes();

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> contentArea) override;
    int getPanelWidth() override { return 470; }

    /** The notes "Copy" took, for "Paste" of any chord editor; not saved. */
    static juce::Array<int>& getCopiedChordNotes();

    juce::ValueTree instrumentTree;
    juce::MidiKeyboardState keyboardState;
    MidiNoteSelectorComponent keyboard{keyboardState};
    RegularLabel chordNameLabel;
    LightLabel noteSpreadLabel, velocityLabel, semitoneLabel, octaveLabel;
    ZarvinTextButton testButton, clearButton, semitoneUpButton, semitoneDownButton, octaveUpButton, octaveDownButton,
        copyButton, pasteButton;
    RotaryDial velocityDial, noteSpreadDial;
    int currentChord = 0;

private:
    juce::ValueTree getCurrentChordTree() const;

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordEditingPanel)
};
