#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

class MidiOutputManager;

/** The notes one instrument started and has not ended yet, and the way the
    instrument sends them: muting or removing the instrument ends exactly these,
    and a note-off is never due before its own note-on (a chord's notes are
    spread in time, so a note-off sent "now" could overtake one).
    Notes are keyed by voice (a chord, a matrix), port, channel and note.

    Threads: any. Each call holds the lock while it sends; a caller that must
    make its own check and its sends one step holds getLock() around both. */
class SoundingNotes
{
public:
    static constexpr int capacity = 256;
    static constexpr int anyVoice = -1;

    explicit SoundingNotes (MidiOutputManager& manager);

    /** Sends a note-on delayMs from now; with lengthMs at or above 0 also its
        note-off lengthMs after the note-on. Channel 1..16 and velocity 0..127
        are limited into range; the note keeps its low seven bits. */
    void play (int voice, int portIndex, int channel, int note, int velocity, int delayMs, int lengthMs = -1);

    /** Plays the notes from one start time, note i spreadMs x i after it, as play does. */
    void playSpread (int voice, int portIndex, int channel, const int* notes, int numNotes, int velocity, int spreadMs,
                     int lengthMs = -1);

    /** Sends a note-off, due no earlier than the note-on of the same note when
        that is still queued, and forgets the note. */
    void end (int voice, int portIndex, int channel, int note);

    /** Ends every remembered note of the voice (anyVoice: of all voices) that
        still sounds, in the order they were started. */
    void endVoice (int voice);
    void endAll() { endVoice (anyVoice); }

    /** Remembered notes whose note-off is not yet due. */
    int getNumSounding() const;

    juce::CriticalSection& getLock() const noexcept { return lock; }

private:
    struct Entry
    {
        int voice, portIndex, status, note;
        int64_t onDueMs, offDueMs; // offDueMs: INT64_MAX while no note-off is scheduled
    };

    int64_t nowMs (int portIndex) const;
    void send (int portIndex, const juce::MidiMessage& message, int64_t dueMs);
    void sendNoteOff (const Entry& entry, int64_t now);
    int find (int voice, int portIndex, int status, int note) const;
    void removeAt (int index);
    void makeRoom (int64_t now);
    void start (int voice, int portIndex, int status, int note, int velocity, int64_t onDue, int lengthMs, int64_t now);

    MidiOutputManager& manager;
    mutable juce::CriticalSection lock;
    std::array<Entry, capacity> entries{};
    int numEntries = 0;

    JUCE_DECLARE_NON_COPYABLE (SoundingNotes)
};
