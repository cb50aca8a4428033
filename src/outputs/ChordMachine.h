#pragma once

#include "outputs/Instrument.h"
#include "outputs/MidiNoteGroup.h"

#include <juce_events/juce_events.h>

/** Posted by a chord machine to itself after it played a chord. */
struct ChordMachineMessage : public juce::Message
{
    ChordMachineMessage (const juce::Identifier& propertyToUse, int chordIndexToUse)
        : property (propertyToUse)
        , chordIndex (chordIndexToUse)
    {
    }

    const juce::Identifier property;
    const int chordIndex;
};

/** An instrument of 12 chords, each triggered by its own input combination.
    A trigger strong enough plays its chord on the instrument's channel and
    port, the notes spread in time from the lowest up. Trigger mode silences
    every chord first; Gate mode ends a chord when its combination is released.

    Threads: as Instrument; triggers and releases send from the "DeviceManager"
    thread, auditions, "StopAllChords" and scene deactivation from the message
    thread. The chord groups change only under the sounding notes' lock. */
class ChordMachine : public Instrument, public juce::MessageListener
{
public:
    enum Mode
    {
        triggerMode = 0,
        gateMode = 1
    };

    static constexpr int numChords = 12;
    /** Notes of one chord beyond this many are not played. */
    static constexpr int maxNotesPerChord = 128;

    ChordMachine (const juce::ValueTree& node, Scene* scene, const SceneGate& gate);
    ~ChordMachine() override;

    /** The strength of the last trigger that passed any chord machine's gate,
        stored before the threshold test; the inspector reads and resets it. */
    static std::atomic<float> lastTriggerStrength;

    /** Appends a "NOTE" to the chord's "NOTELIST" unless one has the number; no undo. */
    static void addNoteToChord (const juce::ValueTree& chord, int midiNumber);
    /** Removes the first "NOTE" with the number; no undo. */
    static void removeNoteFromChord (const juce::ValueTree& chord, int midiNumber);

    int getNumChordGroups() const;
    /** A copy of chord i's notes, ascending; empty outside the list. */
    juce::Array<int> getChordNotes (int index) const;

    void inputCombinationTriggered (std::shared_ptr<InputCombination> combination, float strength) override;
    void inputCombinationReleased (std::shared_ptr<InputCombination> combination) override;

    void sceneDeactivated() override;
    void handleMessage (const juce::Message& message) override;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

protected:
    void prepareTree() override;
    void rebuildFromTree() override;

private:
    /** The position of a "CHORD" of this machine's "CHORDLIST" that has a group; -1 otherwise. */
    int chordIndexOf (const juce::ValueTree& chord) const;

    // The following run under the sounding notes' lock.
    void playChord (int index, int lengthMs);
    void endChord (int index);
    void endAllChords();

    void applyPortAndChannel();

    std::atomic<bool> endChordsUponSceneSwitch{false};
    std::atomic<int> mode{triggerMode};
    juce::OwnedArray<MidiNoteGroup> chordNotes;

    JUCE_DECLARE_NON_COPYABLE (ChordMachine)
};
