#pragma once

#include "outputs/Instrument.h"

#include <juce_events/juce_events.h>

/** Posted by a note matrix to itself after it played a note. */
struct NoteMatrixMessage : public juce::Message
{
    explicit NoteMatrixMessage (int noteNumberToUse)
        : noteNumber (noteNumberToUse)
    {
    }

    const int noteNumber;
};

/** An instrument that spreads its notes over the range of one Movement input:
    the value 0..1 falls into one of as many equal slices as there are notes
    (ascending), and moving into another note's slice plays that note with a
    fixed length and velocity.

    Threads: as Instrument; the moved callback sends from the "DeviceManager"
    thread, auditions and scene deactivation from the message thread. The note
    list changes only under the sounding notes' lock; listeners belong to the
    message thread. */
class NoteMatrix : public Instrument, public juce::MessageListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void notePlayed (int noteNumber) = 0;
    };

    NoteMatrix (const juce::ValueTree& node, Scene* scene, const SceneGate& gate);
    ~NoteMatrix() override;

    /** Appends a "NOTE" to the node's "NOTES" unless one has the number; no undo. */
    static void addNote (const juce::ValueTree& matrixNode, int noteNumber);
    /** Removes every "NOTE" with the number; no undo. */
    static void removeNote (const juce::ValueTree& matrixNode, int noteNumber);

    /** The note whose slice holds the value; -1 for none (no notes, a value
        below 0 or not a number). Values above 1 fall into the last slice. */
    static int noteForValue (const juce::Array<int>& ascendingNotes, float value) noexcept;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    juce::Array<int> getNotes() const;

    void inputCombinationMoved (std::shared_ptr<InputCombination> combination, float value) override;

    void sceneDeactivated() override;
    void handleMessage (const juce::Message& message) override;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

protected:
    void rebuildFromTree() override;

private:
    bool isOwnNote (const juce::ValueTree& parent, const juce::ValueTree& child) const;

    std::atomic<int> portIndex;
    std::atomic<bool> endNotesUponSceneSwitch{false};
    std::atomic<int> midiChannel{0}, noteLengthMs{1000}, velocity{100};
    juce::Array<int> notes; // ascending, no duplicates; under the sounding notes' lock
    int lastNote = -1;      // "DeviceManager" thread
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (NoteMatrix)
};
