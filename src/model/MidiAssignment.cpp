/*
 * Turns MIDI messages and stored text into assignments and compares incoming messages with them.
 * The static helpers read the raw bytes and answer 0 for a byte that is not there, so short
 * messages need no checks further on. Learning and matching both go by the upper four bits of the
 * status byte for the kind and the lower four for the channel.
 */
#include "model/MidiAssignment.h"

namespace
{
int statusByte (const juce::MidiMessage& message)
{
    return message.getRawDataSize() > 0 ? (int) message.getRawData()[0] : 0;
}

// Channel 1..16 of a channel message, 0 for a system message.
int channelOf (const juce::MidiMessage& message)
{
    const int status = statusByte (message);
    // Status 0x93 gives channel 4 and 0x9f gives 16, while a clock byte 0xf8 gives 0.
    return status >= 0xf0 ? 0 : (status & 0x0f) + 1;
}

// The index counts from the status byte, so 1 is the note, controller or program number and 2 the
// velocity or value.
int dataByte (const juce::MidiMessage& message, int index)
{
    return message.getRawDataSize() > index ? (int) message.getRawData()[index] : 0;
}
} // namespace

void MidiAssignment::fromString (const juce::String& text)
{
    if (text.isEmpty())
    {
        valid = false;
        return;
    }

    juce::StringArray pieces;
    pieces.addTokens (text, ";", "");

    // "Pad;1;10;36" becomes note 36 on channel 10 of "Pad". A device name containing a semicolon
    // makes too many pieces and is refused. The other fields then keep their earlier values.
    if (pieces.size() != 4)
    {
        valid = false;
        return;
    }

    deviceName = pieces[0];
    type = pieces[1].getIntValue();
    channel = pieces[2].getIntValue();
    number = pieces[3].getIntValue();
    valid = true;
}

juce::String MidiAssignment::toString() const
{
    return deviceName + ";" + juce::String (type) + ";" + juce::String (channel) + ";" + juce::String (number);
}

void MidiAssignment::setFromMidiMessage (const juce::String& name, const juce::MidiMessage& message)
{
    // Name and channel are overwritten even if the message is refused below; type and number then
    // stay as they were.
    deviceName = name;
    channel = channelOf (message);

    switch (statusByte (message) & 0xf0)
    {
        case 0xb0:
            type = controller;
            number = dataByte (message, 1);
            valid = true;
            break;
        case 0x80:
        // A note-off teaches the same note as a note-on, although matches reacts to note-ons only.
        case 0x90:
            type = note;
            number = dataByte (message, 1);
            valid = true;
            break;
        case 0xc0:
            type = programChange;
            number = dataByte (message, 1);
            valid = true;
            break;
        default:
            valid = false;
            break;
    }
}

bool MidiAssignment::matches (const juce::String& name, const juce::MidiMessage& message) const
{
    if (name != deviceName || channelOf (message) != channel)
        return false;

    const int kind = statusByte (message) & 0xf0;

    switch (type)
    {
        case note:
            // A note-on with velocity 0 is MIDI's other way of writing a note-off, so it must not
            // trigger.
            return kind == 0x90 && dataByte (message, 2) > 0 && dataByte (message, 1) == number;
        case controller:
            return kind == 0xb0 && dataByte (message, 1) == number && dataByte (message, 2) > 0;
        case programChange:
            return kind == 0xc0 && dataByte (message, 1) == number;
        default:
            return false;
    }
}

bool MidiAssignment::isAssignable (const juce::MidiMessage& message)
{
    const int status = statusByte (message);

    if (status >= 0xf0)
        return false;

    switch (status & 0xf0)
    {
        case 0x90:
            return dataByte (message, 2) > 0;
        case 0xb0:
        case 0xc0:
            return true;
        default:
            return false;
    }
}

juce::String MidiAssignment::getTypeName() const
{
    switch (type)
    {
        case note:
            return "NOTE";
        case controller:
            return "CC";
        case programChange:
            return "PC";
        default:
            return "Undefined";
    }
}

bool MidiAssignment::operator== (const MidiAssignment& other) const
{
    return deviceName == other.deviceName && type == other.type && channel == other.channel && number == other.number;
}
