/*
 * Records started notes in a fixed array, in starting order, and sends their note-ons and
 * note-offs into the port's queue with explicit due times. The public calls take the lock and read
 * the clock; start() then queues and records, while end() and endVoice() use the records to time
 * the note-offs. A note with a length stays recorded after its note-off is queued, so it can still
 * be cut short. Such entries go when the note or voice is ended, or when a full array needs room.
 */
#include "outputs/SoundingNotes.h"

#include "outputs/MidiOutputManager.h"

#include <limits>

namespace
{
// Later than any clock time, so an open note counts as sounding and makeRoom() does not take it
// for a finished one.
constexpr auto neverMs = std::numeric_limits<int64_t>::max();
}

SoundingNotes::SoundingNotes (MidiOutputManager& managerToUse)
    : manager (managerToUse)
{
}

int64_t SoundingNotes::nowMs (int portIndex) const
{
    // Due times are in the clock of the queue that sends to the port.
    if (auto* sender = manager.getSender (portIndex))
        return sender->getClock().nowMs();

    return zarvin::platform::MonotonicClock::getSystemClock().nowMs();
}

void SoundingNotes::send (int portIndex, const juce::MidiMessage& message, int64_t dueMs)
{
    // Straight into the port's queue: nothing is allocated on the device thread.
    if (auto* sender = manager.getSender (portIndex))
        sender->addMessage (message, (double) dueMs);
}

void SoundingNotes::sendNoteOff (const Entry& entry, int64_t now)
{
    // With the note-on due at 1040 and now at 1000, the note-off is due at 1040 too, and equal due
    // times keep their order. status holds just the channel bits: 2 gives 0x82.
    send (entry.portIndex, juce::MidiMessage (0x80 | entry.status, entry.note, 0), juce::jmax (now, entry.onDueMs));
}

int SoundingNotes::find (int voice, int portIndex, int status, int note) const
{
    for (int i = 0; i < numEntries; ++i)
    {
        const auto& e = entries[(size_t) i];

        if (e.voice == voice && e.portIndex == portIndex && e.status == status && e.note == note)
            return i;
    }

    return -1;
}

void SoundingNotes::removeAt (int index)
{
    // Shifted, not swapped: notes end in the order they were started.
    for (int i = index; i + 1 < numEntries; ++i)
        entries[(size_t) i] = entries[(size_t) i + 1];

    --numEntries;
}

void SoundingNotes::makeRoom (int64_t now)
{
    // Runs backwards because removeAt() shifts the later entries down; those have been checked
    // already.
    for (int i = numEntries; --i >= 0;)
        if (entries[(size_t) i].offDueMs <= now)
            removeAt (i);

    // Still full: the oldest note ends early rather than hang.
    if (numEntries == capacity)
    {
        sendNoteOff (entries[0], now);
        removeAt (0);
    }
}

void SoundingNotes::play (int voice, int portIndex, int channel, int note, int velocity, int delayMs, int lengthMs)
{
    const juce::ScopedLock sl (lock);
    const auto now = nowMs (portIndex);
    start (voice, portIndex, MidiOutputManager::channelNibble (channel), note, velocity, now + juce::jmax (0, delayMs),
           lengthMs, now);
}

void SoundingNotes::playSpread (int voice, int portIndex, int channel, const int* notes, int numNotes, int velocity,
                                int spreadMs, int lengthMs)
{
    const juce::ScopedLock sl (lock);
    // One start time for the whole group: the clock may move while it is queued.
    const auto now = nowMs (portIndex);
    const int status = MidiOutputManager::channelNibble (channel);

    // With now at 1000 and a spread of 20, three notes are due at 1000, 1020 and 1040. A negative
    // spread counts as 0.
    for (int i = 0; i < numNotes; ++i)
        start (voice, portIndex, status, notes[i], velocity, now + (int64_t) i * juce::jmax (0, spreadMs), lengthMs,
               now);
}

void SoundingNotes::start (int voice, int portIndex, int status, int note, int velocity, int64_t onDue, int lengthMs,
                           int64_t now)
{
    const int noteByte = note & 0x7F;
    // A negative length leaves the note open until end(), endVoice() or makeRoom() ends it.
    const auto offDue = lengthMs >= 0 ? onDue + lengthMs : neverMs;

    send (portIndex, juce::MidiMessage (0x90 | status, noteByte, juce::jlimit (0, 127, velocity)), onDue);

    // Equal due times keep their order, so a zero length still ends the note.
    if (lengthMs >= 0)
        send (portIndex, juce::MidiMessage (0x80 | status, noteByte, 0), offDue);

    // A repeated note shares one entry. Keeping the later note-on time stops a note-off from
    // overtaking either note-on: after 1100 and then 1050 it stays 1100. The end time is that of
    // the newest start.
    if (const int index = find (voice, portIndex, status, noteByte); index >= 0)
    {
        entries[(size_t) index].onDueMs = juce::jmax (entries[(size_t) index].onDueMs, onDue);
        entries[(size_t) index].offDueMs = offDue;
        return;
    }

    if (numEntries == capacity)
        makeRoom (now);

    // makeRoom() has freed at least one slot if the array was full, so the index stays below
    // capacity.
    entries[(size_t) numEntries++] = {voice, portIndex, status, noteByte, onDue, offDue};
}

void SoundingNotes::end (int voice, int portIndex, int channel, int note)
{
    const juce::ScopedLock sl (lock);
    const auto now = nowMs (portIndex);
    const int status = MidiOutputManager::channelNibble (channel);
    const int noteByte = note & 0x7F;

    if (const int index = find (voice, portIndex, status, noteByte); index >= 0)
    {
        sendNoteOff (entries[(size_t) index], now);
        removeAt (index);
        return;
    }

    // A note not on record still gets a note-off, due now, through a temporary entry that is not
    // stored.
    sendNoteOff ({voice, portIndex, status, noteByte, now, neverMs}, now);
}

void SoundingNotes::endVoice (int voice)
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < numEntries;)
    {
        // A copy, because removeAt() below overwrites this slot with the next entry. For the same
        // reason i does not advance after a removal.
        const auto entry = entries[(size_t) i];

        if (voice != anyVoice && entry.voice != voice)
        {
            ++i;
            continue;
        }

        // Read for each entry, since ports may run on different clocks.
        const auto now = nowMs (entry.portIndex);

        // A note whose own note-off is already due needs no second one and is just forgotten.
        if (entry.offDueMs > now)
            sendNoteOff (entry, now);

        removeAt (i);
    }
}

int SoundingNotes::getNumSounding() const
{
    const juce::ScopedLock sl (lock);
    int count = 0;

    for (int i = 0; i < numEntries; ++i)
        if (entries[(size_t) i].offDueMs > nowMs (entries[(size_t) i].portIndex))
            ++count;

    return count;
}
