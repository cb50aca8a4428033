#pragma once

#include "outputs/OutputDevice.h"

#include <juce_audio_basics/juce_audio_basics.h>

class MidiOutputManager;

/** The output of a "MIDIOUTPUT" node: each value becomes one MIDI message of
    the node's type on the named port.
    The settings are atomics: the message thread stores, sendValue loads. */
class MidiOutputDevice : public OutputDevice
{
public:
    enum MidiMessageType
    {
        NoteOn = 0,
        NoteOff = 1,
        NoteWithLength = 2,
        ControlChange = 3,
        PitchBend = 4,
        ProgramChange = 5
    };

    /** What a MIDI output node without these properties sends. */
    static constexpr int fallbackMessageType = ControlChange;
    static constexpr int fallbackChannel = 1;
    static constexpr int fallbackMidiNumber = 60;

    explicit MidiOutputDevice (const juce::ValueTree& node);

    void sendValue (float value) override;

    /** The message a value makes, without sending it; false for types that
        send nothing here (note with length, unknown types). */
    bool makeMessage (float value, juce::MidiMessage& message) const;

    static juce::String getMessageTypeName (int type);
    /** Short label of a "MIDIOUTPUT" node for the canvas: "CC 1/20", "PB 2" ... */
    static juce::String getDescription (const juce::ValueTree& node);
    /** A mapped value as a MIDI data value: rounded half to even, limited to 0..127 (0..16383 for pitch bend). */
    static int toMidiValue (float value, int messageType) noexcept;

    static void setDefaultChannel (int channel) noexcept;
    static int getDefaultChannel() noexcept;

    int getPortIndex() const noexcept { return portIndex.load(); }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

protected:
    void rebuildFromTree() override;

private:
    void chooseControllerNumber (juce::ValueTree node);

    MidiOutputManager* manager;
    std::atomic<int> portIndex{-100}, messageType{ControlChange}, channel{1}, midiNumber{60}, noteLength{1000};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputDevice)
};

/** Controller numbers handed to new MIDI outputs, in order of preference. */
namespace MidiControllerNumbers
{
const juce::Array<int>& getList();
/** Controllers with a fixed meaning (bank select, sustain, RPN ...). */
bool isReserved (int number) noexcept;
} // namespace MidiControllerNumbers
