#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class MidiOutputManager;

/** A group of notes played together on one port and channel, each next note
    spreadMs later than the one before (the chord machine's voice).
    Notes and settings change on the message thread while any thread plays. */
class MidiNoteGroup
{
public:
    /** How long playNotes() lets every note sound. */
    static constexpr int playLengthMs = 1500;

    MidiNoteGroup();

    void addNote (int note);
    void removeNote (int note);
    juce::Array<int> getNotes() const;
    /** Copies up to maxNotes notes, ascending, without allocating; returns how many. */
    int copyNotes (int* destination, int maxNotes) const;

    void noteOn();
    void playNotes();
    void noteOff();

    void setVelocity (int newVelocity) noexcept { velocity = newVelocity; }
    void setChannel (int newChannel) noexcept { channel = newChannel; }
    void setSpreadMs (int newSpreadMs) noexcept { spreadMs = newSpreadMs; }
    void setPortIndex (int newPortIndex) noexcept { portIndex = newPortIndex; }
    int getVelocity() const noexcept { return velocity; }
    int getChannel() const noexcept { return channel; }
    int getSpreadMs() const noexcept { return spreadMs; }
    int getPortIndex() const noexcept { return portIndex; }
    /** The velocity limited to 0..127, as note-ons carry it. */
    int getNoteOnVelocity() const noexcept { return juce::jlimit (0, 127, velocity.load()); }

private:
    juce::MidiBuffer makeNoteOns (bool withNoteOffs) const;

    MidiOutputManager* manager;
    std::atomic<int> velocity{100}, channel{1}, spreadMs{0}, portIndex{-100};
    juce::SpinLock notesLock;
    juce::Array<int> notes; // ascending, no duplicates

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiNoteGroup)
};
