/*
 * Converts mapping values into MIDI messages using settings copied from the output's tree node, so
 * sending never reads the tree. rebuildFromTree fills the copies and valueTreePropertyChanged
 * keeps them current; sendValue then builds a message or hands a timed note to the manager. A new
 * node without channel and number first gets a controller number that no other control change
 * output on that channel uses.
 */
#include "outputs/MidiOutputDevice.h"

#include "core/ModelIds.h"
#include "outputs/MidiOutputManager.h"
#include "outputs/OutputIds.h"

#include <cmath>

namespace
{
// Message thread only: the channel a newly added MIDI output starts on.
int defaultMidiChannel = 1;
} // namespace

// The order is the order of preference: chooseControllerNumber takes the first free entry, so 20
// comes first. The last loop appends the rest of 2 to 127 without repeating earlier entries; 0 and
// 1 are never offered.
const juce::Array<int>& MidiControllerNumbers::getList()
{
    static const juce::Array<int> list = []
    {
        juce::Array<int> numbers;

        for (int n = 20; n <= 31; ++n)
            numbers.add (n);

        numbers.addArray ({85, 86, 87, 89, 90});

        for (int n = 102; n <= 119; ++n)
            numbers.add (n);

        numbers.addArray ({3, 9, 14, 15});

        for (int n = 2; n <= 127; ++n)
            numbers.addIfNotAlreadyThere (n);

        return numbers;
    }();

    return list;
}

// Separate from the list above, which is not filtered by it: 3 and 9 are in the list and count as
// reserved here, while 14 does not.
bool MidiControllerNumbers::isReserved (int number) noexcept
{
    return number < 0 || number <= 11 || number == 32 || (number >= 64 && number <= 69) ||
           (number >= 96 && number <= 101) || number >= 120;
}

MidiOutputDevice::MidiOutputDevice (const juce::ValueTree& node)
    : OutputDevice (OutputIds::MIDIOUTPUT)
    , manager (MidiOutputManager::getInstance())
{
    // Only a node with neither property counts as new; a stored channel or number is kept. The
    // test comes before setTree, while the node is still as the caller passed it.
    if (node.isValid() && !node.hasProperty (OutputIds::Channel) && !node.hasProperty (OutputIds::MIDINumber))
        chooseControllerNumber (node);

    addProperty (OutputIds::MidiOutputPort, WindowsMidiPort::portName);
    addProperty (OutputIds::MessageType, fallbackMessageType);
    addProperty (OutputIds::Channel, fallbackChannel);
    addProperty (OutputIds::MIDINumber, fallbackMidiNumber);
    addProperty (OutputIds::NoteLength, 1000);
    setTree (node);
}

// The node is a handle to shared data, so the properties set here appear in the caller's node as
// well.
void MidiOutputDevice::chooseControllerNumber (juce::ValueTree node)
{
    // Climbs from the output over its mapping output, the list and the scene to the arrangement.
    // For a node not yet in a project this is an invalid tree, the loops find nothing and the
    // first number, 20, is chosen.
    const auto arrangement = node.getParent().getParent().getParent().getParent();
    const auto channelToUse = defaultMidiChannel;
    juce::Array<int> taken;

    for (const auto& scene : arrangement)
    {
        for (const auto& mappingOutput : scene.getChildWithName (ModelIds::MAPPINGOUTPUTLIST))
        {
            for (const auto& other : mappingOutput)
            {
                if (other == node || !other.hasType (OutputIds::MIDIOUTPUT))
                    continue;

                const int type = other.getProperty (OutputIds::MessageType, (int) ControlChange);
                const int otherChannel = juce::jlimit (1, 16, (int) other.getProperty (OutputIds::Channel, 1));

                // Masked as makeMessage masks it, so a stored 148 blocks 20, the number really
                // sent.
                if (type == ControlChange && otherChannel == channelToUse)
                    taken.add ((int) other.getProperty (OutputIds::MIDINumber, 60) & 0x7F);
            }
        }
    }

    const auto& numbers = MidiControllerNumbers::getList();
    // Stays in use if every number is taken. With 20 and 21 taken on this channel, the loop picks
    // 22.
    int chosen = numbers.getFirst();

    for (const auto number : numbers)
    {
        if (!taken.contains (number))
        {
            chosen = number;
            break;
        }
    }

    node.setProperty (OutputIds::Channel, channelToUse, nullptr);
    node.setProperty (OutputIds::MIDINumber, chosen, nullptr);
}

// Leaves defaultMidiChannel alone, so loading a project does not change the channel for new
// outputs; an edit in valueTreePropertyChanged does.
void MidiOutputDevice::rebuildFromTree()
{
    bindMuteAndSolo (getTree());
    channel = (int) getProperty (OutputIds::Channel);
    midiNumber = (int) getProperty (OutputIds::MIDINumber);
    messageType = (int) getProperty (OutputIds::MessageType);
    noteLength = (int) getProperty (OutputIds::NoteLength);
    portIndex = manager->getPortIndex (getProperty (OutputIds::MidiOutputPort).toString());
}

void MidiOutputDevice::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (!isOwnNode (node))
        return;

    const auto value = node.getProperty (property);

    // A new channel also becomes the default for outputs added later. The port name is resolved to
    // an index here, so sendValue needs no lookup by name.
    if (property == OutputIds::MessageType)
        messageType = (int) value;
    else if (property == OutputIds::Channel)
        defaultMidiChannel = channel = (int) value;
    else if (property == OutputIds::MIDINumber)
        midiNumber = (int) value;
    else if (property == OutputIds::NoteLength)
        noteLength = (int) value;
    else if (property == OutputIds::MidiOutputPort)
        portIndex = manager->getPortIndex (value.toString());
}

// Rounds, then limits: 1.5 and 2.5 both give 2, 200 gives 127, and 20000 as pitch bend gives
// 16383. The limit is tested before the cast to int, which would be undefined for huge values.
int MidiOutputDevice::toMidiValue (float value, int type) noexcept
{
    const int limit = type == PitchBend ? 16383 : 127;
    const auto rounded = std::nearbyint ((double) value); // the default mode rounds halves to even

    if (!(rounded > 0.0)) // negatives and NaN
        return 0;

    return rounded >= limit ? limit : (int) rounded;
}

// Returns false and leaves the message untouched for NoteWithLength, which sendValue handles
// before calling this, and for unknown types.
bool MidiOutputDevice::makeMessage (float value, juce::MidiMessage& message) const
{
    const int type = messageType;
    const int v = toMidiValue (value, type);
    const int status = MidiOutputManager::channelNibble (channel);
    const int number = midiNumber.load() & 0x7F;

    switch (type)
    {
        case NoteOn:
            // A value that rounds to 0 gives velocity 0, which MIDI receivers treat as a note-off.
            message = juce::MidiMessage (0x90 | status, number, v);
            return true;
        case NoteOff:
            message = juce::MidiMessage (0x80 | status, number, 0);
            return true;
        case ControlChange:
            message = juce::MidiMessage (0xB0 | status, number, v);
            return true;
        case PitchBend:
            // Pitch bend carries 14 bits, low seven first: 8192 becomes 0 and 64. The stored
            // number plays no part.
            message = juce::MidiMessage (0xE0 | status, v & 0x7F, (v >> 7) & 0x7F);
            return true;
        case ProgramChange:
            message = juce::MidiMessage (0xC0 | status, v);
            return true;
        default:
            return false;
    }
}

void MidiOutputDevice::sendValue (float value)
{
    // One message cannot hold both start and end of a note, so the manager gets the length as
    // well.
    if (messageType == NoteWithLength)
    {
        manager->playNoteWithLength (portIndex, channel, midiNumber, toMidiValue (value, NoteWithLength), noteLength);
        return;
    }

    juce::MidiMessage message;

    if (makeMessage (value, message))
        manager->sendMessage (portIndex, message);
}

juce::String MidiOutputDevice::getMessageTypeName (int type)
{
    switch (type)
    {
        case NoteOn:
            return "Note On";
        case NoteOff:
            return "Note Off";
        case NoteWithLength:
            return "Note with Length";
        case ControlChange:
            return "Control Change";
        case PitchBend:
            return "Pitch Bend";
        case ProgramChange:
            return "Program Change";
        default:
            return "Midi Type Name Error";
    }
}

juce::String MidiOutputDevice::getDescription (const juce::ValueTree& node)
{
    // A property not written yet reads as the value the output would send with.
    const auto channelText = node.getProperty (OutputIds::Channel, fallbackChannel).toString();
    const auto numberText = node.getProperty (OutputIds::MIDINumber, fallbackMidiNumber).toString();

    // Pitch bend and program change show only the channel because their messages do not use the
    // number. A control change on channel 1 with number 20 reads "CC 1/20"; an unknown type gives
    // "FIX".
    switch ((int) node.getProperty (OutputIds::MessageType, fallbackMessageType))
    {
        case NoteOn:
            return "ON " + channelText + "/" + numberText;
        case NoteOff:
            return "OFF " + channelText + "/" + numberText;
        case NoteWithLength:
            return "NL " + channelText + "/" + numberText;
        case ControlChange:
            return "CC " + channelText + "/" + numberText;
        case PitchBend:
            return "PB " + channelText;
        case ProgramChange:
            return "PC " + channelText;
        default:
            return "FIX";
    }
}

// The value is not limited here; chooseControllerNumber writes it to the next new node as it
// stands.
void MidiOutputDevice::setDefaultChannel (int newChannel) noexcept
{
    defaultMidiChannel = newChannel;
}

int MidiOutputDevice::getDefaultChannel() noexcept
{
    return defaultMidiChannel;
}
