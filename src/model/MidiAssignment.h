#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** One incoming MIDI message bound to an arrangement: a note, a controller or
    a program change on one channel of one MIDI input device. Stored as the
    text "deviceName;type;channel;number" in the arrangement's "MidiAssignment".
    A plain value type. */
class MidiAssignment
{
public:
    enum Type
    {
        undefined = 0,
        note = 1,
        controller = 2,
        programChange = 3
    };

    MidiAssignment() = default;

    /** An empty text clears valid only; a text of exactly four ";"-separated
        pieces fills every field (integers from each piece's leading digits,
        0 when there are none); any other text clears valid only. */
    void fromString (const juce::String& text);
    juce::String toString() const;

    /** Learns the device, channel, type and number of a note, controller or
        program change; other messages clear valid. */
    void setFromMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message);

    /** Same device and channel, and a note-on with velocity above 0, a
        controller with value above 0, or a program change, of the same number.
        The valid flag is not consulted. */
    bool matches (const juce::String& deviceName, const juce::MidiMessage& message) const;

    /** A note-on with velocity above 0, any controller or any program change. */
    static bool isAssignable (const juce::MidiMessage& message);

    /** "NOTE", "CC", "PC" or "Undefined". */
    juce::String getTypeName() const;

    /** Same device name, type, channel and number; valid is not compared. */
    bool operator== (const MidiAssignment& other) const;
    bool operator!= (const MidiAssignment& other) const { return !(*this == other); }

    const juce::String& getDeviceName() const noexcept { return deviceName; }
    int getType() const noexcept { return type; }
    int getChannel() const noexcept { return channel; }
    int getNumber() const noexcept { return number; }
    bool isValid() const noexcept { return valid; }

private:
    juce::String deviceName;
    int type = undefined;
    int channel = 0;
    int number = 0;
    bool valid = false;
};
