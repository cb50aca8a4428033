/*
 * Keeps a sorted set of notes and turns it into MIDI buffers for one port and channel. noteOn
 * leaves the notes sounding until noteOff, while playNotes puts the note-offs into the same
 * buffer.
 */
#include "outputs/MidiNoteGroup.h"

#include "outputs/MidiOutputManager.h"

MidiNoteGroup::MidiNoteGroup()
    : manager (MidiOutputManager::getInstance())
{
}

void MidiNoteGroup::addNote (int note)
{
    const juce::SpinLock::ScopedLockType lock (notesLock);
    notes.addIfNotAlreadyThere (note);
    notes.sort();
}

void MidiNoteGroup::removeNote (int note)
{
    const juce::SpinLock::ScopedLockType lock (notesLock);
    notes.removeAllInstancesOf (note);
    notes.sort();
}

juce::Array<int> MidiNoteGroup::getNotes() const
{
    const juce::SpinLock::ScopedLockType lock (notesLock);
    return notes;
}

int MidiNoteGroup::copyNotes (int* destination, int maxNotes) const
{
    const juce::SpinLock::ScopedLockType lock (notesLock);
    // A negative maxNotes gives 0, and one above the size gives the size, so neither array is
    // overrun.
    const int count = juce::jlimit (0, notes.size(), maxNotes);

    for (int i = 0; i < count; ++i)
        destination[i] = notes.getUnchecked (i);

    return count;
}

juce::MidiBuffer MidiNoteGroup::makeNoteOns (bool withNoteOffs) const
{
    const auto status = MidiOutputManager::channelNibble (channel);
    const auto noteVelocity = getNoteOnVelocity();
    // Read once, so a change on the message thread cannot give notes of one chord different
    // spreads.
    const auto spread = spreadMs.load();

    juce::MidiBuffer buffer;
    const juce::SpinLock::ScopedLockType lock (notesLock);

    for (int i = 0; i < notes.size(); ++i)
    {
        const auto note = notes.getUnchecked (i) & 0x7F;
        // The buffer's positions count milliseconds here. With a spread of 20, the third note
        // starts at 40 and, with note-offs, ends at 1540.
        buffer.addEvent (juce::MidiMessage (0x90 | status, note, noteVelocity), i * spread);

        if (withNoteOffs)
            buffer.addEvent (juce::MidiMessage (0x80 | status, note, 0), i * spread + playLengthMs);
    }

    return buffer;
}

void MidiNoteGroup::noteOn()
{
    manager->sendBuffer (portIndex, makeNoteOns (false));
}

void MidiNoteGroup::playNotes()
{
    manager->sendBuffer (portIndex, makeNoteOns (true));
}

void MidiNoteGroup::noteOff()
{
    const auto status = MidiOutputManager::channelNibble (channel);

    // Works on a copy, so the spin lock is not held while sending. Notes, channel and port are
    // those of this moment; they must still match those of noteOn to end its notes.
    for (const auto note : getNotes())
    {
        juce::MidiBuffer buffer;
        buffer.addEvent (juce::MidiMessage (0x80 | status, note & 0x7F, 0), 0);
        manager->sendBuffer (portIndex, buffer);
    }
}
