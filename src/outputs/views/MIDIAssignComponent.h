#pragma once

#include "model/MidiAssignment.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The MIDI-learn field of one arrangement: shows the MIDI message assigned
    to it ("Keys | NOTE | 1 | 60"); a double click makes the arrangement the
    manager's learn target (or cancels the learn), and the next assignable
    message from any MIDI controller is stored in its "MidiAssignment". A
    right click offers "Remove assignment". While it listens with no MIDI
    input open, it says so instead of waiting in silence, and follows inputs
    that come and go. Holds only the arrangement node and follows its
    "MidiAssignment". Message thread only. */
class MIDIAssignComponent : public juce::Component, private juce::ValueTree::Listener, private juce::Timer
{
public:
    explicit MIDIAssignComponent (const juce::ValueTree& arrangementNode);
    ~MIDIAssignComponent() override;

    bool isListening() const noexcept { return listening; }
    const MidiAssignment& getAssignment() const noexcept { return assignment; }

    static constexpr int inputCheckIntervalMs = 500;

    /** The text the field shows. */
    juce::String getDisplayText() const;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void timerCallback() override;
    void setListening (bool shouldListen);

    juce::ValueTree arrangement;
    MidiAssignment assignment;
    bool listening = false;
    bool inputOpen = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MIDIAssignComponent)
    JUCE_DECLARE_NON_COPYABLE (MIDIAssignComponent)
};
