/*
 * Turns the position of one input into notes: the value picks a slice of the sorted note list, and
 * entering another note's slice plays that note. Settings are copied from the tree into atomics by
 * rebuildFromTree and valueTreePropertyChanged, so the input callback does not read the tree. The
 * note list and the playing and ending of notes share the sounding notes' lock. A note played by
 * the input is also posted back to the object as a message, which handleMessage passes to the
 * listeners.
 */
#include "outputs/NoteMatrix.h"

#include "outputs/InstrumentIds.h"
#include "outputs/MidiOutputManager.h"

NoteMatrix::NoteMatrix (const juce::ValueTree& node, Scene* owningScene, const SceneGate& gate)
    : Instrument (InstrumentIds::NOTEMATRIX, owningScene, gate, 1)
    , portIndex (MidiOutputManager::virtualPortIndex)
{
    // Defaults and required children are declared before setTree brings in a node that may lack
    // them.
    addProperty (InstrumentIds::EndNotesUponSceneSwitch, true);
    addProperty (InstrumentIds::NoteLengthInMs, 1000);
    addProperty (InstrumentIds::Velocity, 100);
    addRequiredChild (InstrumentIds::NOTES);
    addRequiredChild (InstrumentIds::INPUTCOMBINATION);
    setTree (node);
}

NoteMatrix::~NoteMatrix()
{
    // Detached while this class's overrides still exist, as the tree can outlive the instrument.
    getTree().removeListener (this);
}

//==============================================================================
void NoteMatrix::addNote (const juce::ValueTree& matrixNode, int noteNumber)
{
    auto list = matrixNode.getChildWithName (InstrumentIds::NOTES);

    if (!list.isValid() || list.getChildWithProperty (InstrumentIds::NoteNumber, noteNumber).isValid())
        return;

    juce::ValueTree note (InstrumentIds::NOTE);
    // Set before the child is appended, because valueTreeChildAdded reads the number at once.
    note.setProperty (InstrumentIds::NoteNumber, noteNumber, nullptr);
    list.appendChild (note, nullptr);
}

void NoteMatrix::removeNote (const juce::ValueTree& matrixNode, int noteNumber)
{
    auto list = matrixNode.getChildWithName (InstrumentIds::NOTES);

    for (int i = list.getNumChildren(); --i >= 0;)
        if ((int) list.getChild (i).getProperty (InstrumentIds::NoteNumber) == noteNumber)
            list.removeChild (i, nullptr);
}

int NoteMatrix::noteForValue (const juce::Array<int>& ascendingNotes, float value) noexcept
{
    const int n = ascendingNotes.size();

    // Movement values are 0..1: anything below, or not a number, is no position at all.
    if (n == 0 || !(value >= 0.0f))
        return -1;

    // With notes 60, 64 and 67, a value of 0.5 scales to 1.5 and picks index 1, note 64; 1.0
    // scales to 3 and is held at index 2, note 67.
    const double scaled = (double) n * (double) value;
    // Compared before the cast, since a very large or infinite value does not fit an int.
    const int index = scaled >= (double) n ? n - 1 : (int) scaled;
    return ascendingNotes.getUnchecked (index);
}

void NoteMatrix::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void NoteMatrix::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

juce::Array<int> NoteMatrix::getNotes() const
{
    const juce::ScopedLock sl (soundingNotes.getLock());
    return notes;
}

//==============================================================================
void NoteMatrix::rebuildFromTree()
{
    juce::Array<int> numbers;

    for (const auto& note : getTree().getChildWithName (InstrumentIds::NOTES))
        numbers.addIfNotAlreadyThere (note.getProperty (InstrumentIds::NoteNumber));

    // noteForValue maps slices by index and relies on this order.
    numbers.sort();

    {
        const juce::ScopedLock sl (soundingNotes.getLock());
        // Built outside the lock and swapped in, so the input thread waits only for the swap; the
        // old list is freed after the lock is released.
        notes.swapWith (numbers);
    }

    inputCombinations[0]->setTree (getTree().getChildWithName (InstrumentIds::INPUTCOMBINATION));

    endNotesUponSceneSwitch = (bool) getProperty (InstrumentIds::EndNotesUponSceneSwitch);
    midiChannel = (int) getProperty (InstrumentIds::MidiChannel);
    noteLengthMs = (int) getProperty (InstrumentIds::NoteLengthInMs);
    velocity = (int) getProperty (InstrumentIds::Velocity);
    cacheMuteAndSolo();
    portIndex = midiOutputManager->getPortIndex (getProperty (InstrumentIds::MidiOutputPort).toString());
}

void NoteMatrix::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    Instrument::valueTreePropertyChanged (node, property);

    // Changes in child nodes arrive here too and are not settings of the matrix.
    if (node != getTree())
        return;

    const auto value = node.getProperty (property);

    if (property == InstrumentIds::EndNotesUponSceneSwitch)
        endNotesUponSceneSwitch = (bool) value;
    else if (property == InstrumentIds::MidiChannel)
        midiChannel = (int) value;
    else if (property == InstrumentIds::NoteLengthInMs)
        noteLengthMs = (int) value;
    else if (property == InstrumentIds::Velocity)
        velocity = (int) value;
    else if (property == InstrumentIds::MidiOutputPort)
        portIndex = midiOutputManager->getPortIndex (value.toString());
}

bool NoteMatrix::isOwnNote (const juce::ValueTree& parent, const juce::ValueTree& child) const
{
    // Tested through the parent, because a removed child no longer has one.
    return child.hasType (InstrumentIds::NOTE) && parent.hasType (InstrumentIds::NOTES) &&
           parent.getParent() == getTree();
}

void NoteMatrix::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (!isOwnNote (parent, child))
        return;

    const int number = child.getProperty (InstrumentIds::NoteNumber);
    const juce::ScopedLock sl (soundingNotes.getLock());

    // The editor's audition: no gate, and the channel as the node has it now.
    if (!isRemoved())
        soundingNotes.play (0, portIndex.load(), getProperty (InstrumentIds::MidiChannel), number, velocity.load(), 0,
                            juce::jmax (0, noteLengthMs.load()));

    notes.addIfNotAlreadyThere (number);
    notes.sort();
}

void NoteMatrix::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (!isOwnNote (parent, child))
        return;

    const juce::ScopedLock sl (soundingNotes.getLock());
    // This changes the list only: a removed note that still sounds is left to run out its length.
    notes.removeAllInstancesOf ((int) child.getProperty (InstrumentIds::NoteNumber));
}

//==============================================================================
void NoteMatrix::inputCombinationMoved (std::shared_ptr<InputCombination>, float value)
{
    if (!passesInputGate())
        return;

    int note = -1;
    {
        const juce::ScopedLock sl (soundingNotes.getLock());
        note = noteForValue (notes, value);

        // Still in the slice of the note played last: nothing new.
        if (note < 0 || note == lastNote || !isSceneActive())
            return;

        // Checked again under the lock: muting or removal ends notes under it.
        if (isRemoved() || !passesInputGate())
            return;

        // A negative length would put the note-off before the note-on.
        soundingNotes.play (0, portIndex.load(), midiChannel.load(), note, velocity.load(), 0,
                            juce::jmax (0, noteLengthMs.load()));
        // Updated only after a note has played. If 64's slice is entered while the input gate is
        // shut, lastNote stays at 60, and the next value in that slice plays 64 once the gate is
        // open.
        lastNote = note;
    }

    // Posted after the lock is released, because the listeners are called on the message thread.
    postMessage (new NoteMatrixMessage (note));
}

void NoteMatrix::sceneDeactivated()
{
    if (!endNotesUponSceneSwitch.load())
        return;

    const juce::ScopedLock sl (soundingNotes.getLock());

    for (const int note : notes)
        soundingNotes.end (0, portIndex.load(), midiChannel.load(), note);

    // Notes removed from the list, or played on another port or channel, while sounding.
    soundingNotes.endAll();
}

void NoteMatrix::handleMessage (const juce::Message& message)
{
    const auto* played = dynamic_cast<const NoteMatrixMessage*> (&message);

    if (played == nullptr)
        return;

    // Last to first; a listener may remove itself or others during the walk.
    for (int i = listeners.size(); --i >= 0;)
    {
        // With three listeners, if the one at index 2 removes two of them, the next index 1 is
        // past the end and becomes 0.
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        listeners.getUnchecked (i)->notePlayed (played->noteNumber);
    }
}
