#pragma once

#include "editors/instruments/MidiNoteSelectorComponent.h"
#include "outputs/NoteMatrix.h"
#include "ui/Labels.h"
#include "ui/NumberBox.h"
#include "ui/PropertiesPanelComponent.h"
#include "ui/RotaryDial.h"
#include "ui/ZarvinTextButton.h"

#include <memory>

/** The "Edit" panel of a note matrix's page: its notes on a piano keyboard (a
    click adds or removes one, in the order a movement runs through them), the
    note it played last lit lime green, its velocity, note length, and shifts
    of all notes by a semitone or an octave. Every edit goes to the tree
    without undo. Message thread only; the matrix tells it of played notes on
    the message thread. */
class NoteMatrixEditPanel : public InspectorPanelComponent,
                            private juce::Button::Listener,
                            private juce::MidiKeyboardState::Listener,
                            private NoteMatrix::Listener
{
public:
    explicit NoteMatrixEditPanel (const juce::ValueTree& instrument);
    ~NoteMatrixEditPanel() override;

    /** Presses the stored notes into the keyboard, in their order. */
    void loadNotes();
    /** Shifts every note; notes leaving 0..127 are dropped, the order is kept. */
    void transposeNotes (int semitones);
    /** Finds the live matrix playing this tree and follows the notes it plays. */
    void attachToNoteMatrix();

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> contentArea) override;
    int getPanelWidth() override { return 500; }

    juce::ValueTree instrumentTree;
    ZarvinTextButton semitoneUpButton, semitoneDownButton, octaveUpButton, octaveDownButton;
    LightLabel semitoneLabel, octaveLabel, velocityLabel;
    RotaryDial velocityDial;
    juce::MidiKeyboardState keyboardState;
    MidiNoteSelectorComponent keyboard{keyboardState};
    LightLabel noteLengthLabel;
    IntegerNumberBox noteLengthBox;

private:
    void buttonClicked (juce::Button*) override;
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void notePlayed (int noteNumber) override;

    std::weak_ptr<NoteMatrix> noteMatrix;
    juce::WeakReference<NoteMatrixEditPanel>::Master masterReference;
    friend class juce::WeakReference<NoteMatrixEditPanel>;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteMatrixEditPanel)
};
