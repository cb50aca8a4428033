/*
 * Plays stored chords over MIDI when their input combinations fire. The tree is the master copy:
 * rebuildFromTree and the tree callbacks mirror its chords into chordNotes, while soundingNotes
 * starts and ends the actual notes and lends its lock to guard both. A trigger passes the gate,
 * the strength threshold, the chord lookup and the scene check, plays under the lock, and then
 * posts a message so that the tree is written on the message thread. A chord's position in the
 * list serves throughout as combination index, group index and voice number.
 */
#include "outputs/ChordMachine.h"

#include "outputs/InstrumentIds.h"
#include "outputs/MidiOutputManager.h"

#include <cmath>

std::atomic<float> ChordMachine::lastTriggerStrength{0.0f};

// The tree defaults declared here differ from the member initialisers, which hold only until
// rebuildFromTree copies the tree's values over. setTree is called here and not left to the base
// constructor, since a virtual call made during base construction would not reach this class's
// overrides.
ChordMachine::ChordMachine (const juce::ValueTree& node, Scene* owningScene, const SceneGate& gate)
    : Instrument (InstrumentIds::CHORDMACHINE, owningScene, gate, numChords)
{
    addProperty (InstrumentIds::CurrentChord, 0);
    addProperty (InstrumentIds::Mode, (int) gateMode);
    addProperty (InstrumentIds::EndChordsUponSceneSwitch, true);
    addRequiredChild (InstrumentIds::CHORDLIST);
    setTree (node);
}

ChordMachine::~ChordMachine()
{
    // Done before the members are destroyed, so that no tree callback can reach chordNotes while
    // it goes away.
    getTree().removeListener (this);
}

//==============================================================================
void ChordMachine::addNoteToChord (const juce::ValueTree& chord, int midiNumber)
{
    // A ValueTree is a handle to shared data, so the note lands in the chord's own list although
    // the parameter is const.
    auto notes = chord.getChildWithName (InstrumentIds::NOTELIST);

    if (!notes.isValid() || notes.getChildWithProperty (InstrumentIds::MidiNumber, midiNumber).isValid())
        return;

    // The number is set before the note is appended, because valueTreeChildAdded reads it during
    // the append.
    juce::ValueTree note (InstrumentIds::NOTE);
    note.setProperty (InstrumentIds::MidiNumber, midiNumber, nullptr);
    notes.appendChild (note, nullptr);
}

void ChordMachine::removeNoteFromChord (const juce::ValueTree& chord, int midiNumber)
{
    auto notes = chord.getChildWithName (InstrumentIds::NOTELIST);
    // A chord without a list gives an invalid note here, so nothing is removed.
    const auto note = notes.getChildWithProperty (InstrumentIds::MidiNumber, midiNumber);

    if (note.isValid())
        notes.removeChild (note, nullptr);
}

int ChordMachine::getNumChordGroups() const
{
    const juce::ScopedLock sl (soundingNotes.getLock());
    return chordNotes.size();
}

juce::Array<int> ChordMachine::getChordNotes (int index) const
{
    const juce::ScopedLock sl (soundingNotes.getLock());

    // OwnedArray returns null for an index out of range, negative ones included, which leads to
    // the empty result.
    if (auto* group = chordNotes[index])
        return group->getNotes();

    return {};
}

//==============================================================================
void ChordMachine::prepareTree()
{
    auto chords = getTree().getChildWithName (InstrumentIds::CHORDLIST);

    // Tops the list up and never shortens it: 9 stored chords get 3 empty ones added. Without a
    // "CHORDLIST" nothing is added.
    while (chords.isValid() && chords.getNumChildren() < numChords)
    {
        juce::ValueTree chord (InstrumentIds::CHORD);
        chord.setProperty (InstrumentIds::Velocity, 100, nullptr);
        chord.setProperty (InstrumentIds::NoteSpread, 0, nullptr);
        chord.setProperty (InstrumentIds::ChordName, "", nullptr);
        chord.appendChild (juce::ValueTree (InstrumentIds::NOTELIST), nullptr);
        chord.appendChild (juce::ValueTree (InstrumentIds::INPUTCOMBINATION), nullptr);
        chords.appendChild (chord, nullptr);
    }
}

void ChordMachine::rebuildFromTree()
{
    const auto chords = getTree().getChildWithName (InstrumentIds::CHORDLIST);

    // Pairs combination i with chord i, which is what lets the trigger and release handlers use a
    // combination's index as a chord index. Chords past the twelfth get no combination.
    for (int i = 0; i < juce::jmin (numChords, chords.getNumChildren()); ++i)
        inputCombinations[(size_t) i]->setTree (chords.getChild (i).getChildWithName (InstrumentIds::INPUTCOMBINATION));

    // Built outside the lock and swapped in under it, so triggers wait only briefly. After the
    // swap this array holds the old groups and frees them once the lock is released.
    juce::OwnedArray<MidiNoteGroup> groups;

    for (const auto& chord : chords)
    {
        auto* group = groups.add (new MidiNoteGroup());
        group->setVelocity (chord.getProperty (InstrumentIds::Velocity, 100));
        group->setSpreadMs (chord.getProperty (InstrumentIds::NoteSpread, 0));

        for (const auto& note : chord.getChildWithName (InstrumentIds::NOTELIST))
            group->addNote (note.getProperty (InstrumentIds::MidiNumber));
    }

    {
        const juce::ScopedLock sl (soundingNotes.getLock());
        chordNotes.swapWith (groups);
        mode = (int) getProperty (InstrumentIds::Mode);
        endChordsUponSceneSwitch = (bool) getProperty (InstrumentIds::EndChordsUponSceneSwitch);
        cacheMuteAndSolo();
        // Must follow the swap, as the new groups have not been given their port and channel yet.
        applyPortAndChannel();
    }
}

void ChordMachine::applyPortAndChannel()
{
    // The tree stores the port by name; the index is looked up once here and copied into the
    // groups, so playing needs no lookup. Both callers hold the lock.
    const int port = midiOutputManager->getPortIndex (getProperty (InstrumentIds::MidiOutputPort).toString());
    const int channel = getProperty (InstrumentIds::MidiChannel);

    for (auto* group : chordNotes)
    {
        group->setPortIndex (port);
        group->setChannel (channel);
    }
}

int ChordMachine::chordIndexOf (const juce::ValueTree& chord) const
{
    // Checks the whole ancestry, so notes, combinations and chords of another tree give -1.
    const auto chords = chord.getParent();

    if (!chord.hasType (InstrumentIds::CHORD) || !chords.hasType (InstrumentIds::CHORDLIST) ||
        chords.getParent() != getTree())
        return -1;

    // A chord can be in the tree before a group exists for it; with 12 groups a thirteenth chord
    // gives -1, so callers can index chordNotes without a further check.
    const int index = chords.indexOf (chord);
    return juce::isPositiveAndBelow (index, chordNotes.size()) ? index : -1;
}

//==============================================================================
void ChordMachine::playChord (int index, int lengthMs)
{
    auto* group = chordNotes[index];

    if (group == nullptr)
        return;

    // A fixed array on the stack spares the triggering thread an allocation while it holds the
    // lock.
    int notes[maxNotesPerChord];
    const int numNotes = group->copyNotes (notes, maxNotesPerChord);
    soundingNotes.playSpread (index, group->getPortIndex(), group->getChannel(), notes, numNotes,
                              group->getNoteOnVelocity(), group->getSpreadMs(), lengthMs);
}

void ChordMachine::endChord (int index)
{
    auto* group = chordNotes[index];

    if (group == nullptr)
        return;

    // The stored notes as they are now, then whatever the chord started before
    // its notes, port or channel changed.
    int notes[maxNotesPerChord];
    const int numNotes = group->copyNotes (notes, maxNotesPerChord);

    for (int i = 0; i < numNotes; ++i)
        soundingNotes.end (index, group->getPortIndex(), group->getChannel(), notes[i]);

    // If 60 and 64 were played and 64 has since been removed from the chord, the loop ends 60 and
    // this call ends 64.
    soundingNotes.endVoice (index);
}

void ChordMachine::endAllChords()
{
    for (int i = 0; i < chordNotes.size(); ++i)
        endChord (i);
}

//==============================================================================
void ChordMachine::inputCombinationTriggered (std::shared_ptr<InputCombination> combination, float strength)
{
    // An early check without the lock; the same gate is tested again under it before anything
    // plays.
    if (!passesInputGate())
        return;

    // Anything that reads the value gets 0 instead of a NaN, which would fail every comparison.
    lastTriggerStrength = std::isnan (strength) ? 0.0f : strength;

    // A strength that is not a number never reaches the threshold.
    if (combination == nullptr || !combination->reachesEventThreshold (strength))
        return;

    const int index = findCombination (combination.get());

    if (index < 0 || !isSceneActive())
        return;

    {
        const juce::ScopedLock sl (soundingNotes.getLock());

        // Checked again under the lock: muting or removal ends notes under it.
        if (isRemoved() || !passesInputGate() || index >= chordNotes.size())
            return;

        // In gate mode chords may overlap, as each one ends with its own release.
        if (mode.load() == triggerMode)
            endAllChords();

        // -1 sets no length, unlike the auditions: the chord sounds until a release, a later
        // trigger, "StopAllChords" or a scene switch ends it, depending on the mode and settings.
        playChord (index, -1);
    }

    // Posted after the lock is released, and only for a chord that got past every check. The
    // message queue takes ownership of the object.
    postMessage (new ChordMachineMessage (InstrumentIds::ChordPlayed, index));
}

void ChordMachine::inputCombinationReleased (std::shared_ptr<InputCombination> combination)
{
    const int index = findCombination (combination.get());

    // In trigger mode a release does nothing, so the chord rings on after the combination is let
    // go.
    if (index < 0 || mode.load() != gateMode)
        return;

    const juce::ScopedLock sl (soundingNotes.getLock());

    if (passesInputGate() && isSceneActive())
        endChord (index);
    else
        soundingNotes.endVoice (index); // gated: only what the chord itself left sounding
}

void ChordMachine::sceneDeactivated()
{
    // With the setting off, sounding chords carry on after the scene switch.
    if (!endChordsUponSceneSwitch.load())
        return;

    const juce::ScopedLock sl (soundingNotes.getLock());
    endAllChords();
}

void ChordMachine::handleMessage (const juce::Message& message)
{
    // Setting a ValueTree property to the value it already has notifies nobody, so an equal index
    // has to be announced explicitly below.
    const auto* played = dynamic_cast<const ChordMachineMessage*> (&message);

    if (played == nullptr || played->property != InstrumentIds::ChordPlayed)
        return;

    // The same chord again: views still hear of it, so they flash it again.
    if (getTree().hasProperty (InstrumentIds::ChordPlayed) &&
        (int) getProperty (InstrumentIds::ChordPlayed) == played->chordIndex)
        getTree().sendPropertyChangeMessage (InstrumentIds::ChordPlayed);
    else
        setProperty (InstrumentIds::ChordPlayed, played->chordIndex);
}

//==============================================================================
void ChordMachine::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    Instrument::valueTreePropertyChanged (node, property);
    const juce::ScopedLock sl (soundingNotes.getLock());

    if (node == getTree())
    {
        // "StopAllChords", like "SendChord" on a chord, works as a command: the change itself
        // starts the action and the value is not read.
        if (property == InstrumentIds::MidiChannel || property == InstrumentIds::MidiOutputPort)
            applyPortAndChannel();
        else if (property == InstrumentIds::Mode)
            mode = (int) node.getProperty (property);
        else if (property == InstrumentIds::StopAllChords)
            endAllChords();
        else if (property == InstrumentIds::EndChordsUponSceneSwitch)
            endChordsUponSceneSwitch = (bool) node.getProperty (property);

        return;
    }

    const int index = chordIndexOf (node);

    if (index < 0)
        return;

    if (property == InstrumentIds::SendChord)
    {
        // An audition: the gate applies, the scene's activity does not.
        if (!isRemoved() && passesInputGate())
            playChord (index, MidiNoteGroup::playLengthMs);
    }
    else if (property == InstrumentIds::Velocity)
    {
        // Changes only the stored group, so the new velocity is heard the next time the chord
        // plays.
        chordNotes[index]->setVelocity (node.getProperty (property));
    }
    else if (property == InstrumentIds::NoteSpread)
    {
        chordNotes[index]->setSpreadMs (node.getProperty (property));
    }
}

void ChordMachine::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (!child.hasType (InstrumentIds::NOTE) || !parent.hasType (InstrumentIds::NOTELIST))
        return;

    const juce::ScopedLock sl (soundingNotes.getLock());
    // The parent is the note list, so its own parent is the chord.
    const int index = chordIndexOf (parent.getParent());

    if (index < 0)
        return;

    // Every note edit auditions the chord.
    chordNotes[index]->addNote (child.getProperty (InstrumentIds::MidiNumber));

    // Runs after the group has received the note, so the audition includes it.
    if (!isRemoved())
        playChord (index, MidiNoteGroup::playLengthMs);
}

void ChordMachine::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (!child.hasType (InstrumentIds::NOTE) || !parent.hasType (InstrumentIds::NOTELIST))
        return;

    const juce::ScopedLock sl (soundingNotes.getLock());
    const int index = chordIndexOf (parent.getParent());

    // A removed child keeps its properties, so its number can still be read. A note that is
    // sounding is not ended here; endChord catches it later through endVoice.
    if (index >= 0)
        chordNotes[index]->removeNote (child.getProperty (InstrumentIds::MidiNumber));
}
