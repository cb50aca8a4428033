#pragma once

#include "editors/instruments/JuceMidiKeyboard.h"

/** A piano keyboard on which a click toggles a key: the selected keys are the
    notes held on MIDI channel 1 of the owner's keyboard state, which the owner
    listens to and turns into edits of its instrument. Dragging across keys
    does nothing, and one note can be lit lime green (the note a note matrix
    played last). The state must outlive the selector. Message thread only. */
class MidiNoteSelectorComponent : public juce::MidiKeyboardComponent, public juce::SettableTooltipClient
{
public:
    explicit MidiNoteSelectorComponent (juce::MidiKeyboardState& state);

    /** Lights a note lime green; -1 lights none. */
    void setHighlightedNote (int note);
    int getHighlightedNote() const noexcept { return highlightedNote; }

    void mouseDrag (const juce::MouseEvent&) override;

    static constexpr juce::uint32 highlightColour = 0xff32cd32;

protected:
    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;
    bool mouseDownOnKey (int midiNoteNumber, const juce::MouseEvent&) override;
    void mouseUpOnKey (int midiNoteNumber, const juce::MouseEvent&) override;

private:
    /** Lime green for the highlighted note; otherwise the base overlaid when down and under the mouse. */
    juce::Colour getKeyColour (int midiNoteNumber, juce::Colour base, bool isDown, bool isOver) const;

    juce::MidiKeyboardState& keyboardState;
    int highlightedNote = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiNoteSelectorComponent)
};
