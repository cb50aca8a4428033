/*
 * Gives the instrument code one shared set of names for reading, writing and comparing tree nodes
 * and properties. Being inline, each name is one object for the whole program, and comparing two
 * identifiers compares pooled text pointers, not characters. They are built during static
 * initialisation, so static objects in other source files must not use them in their constructors.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Node types and property names of the instruments ("INSTRUMENT" nodes and
    their children); stored in project files, so the texts must not change. */
namespace InstrumentIds
{
// Every instrument
inline const juce::Identifier INSTRUMENT{"INSTRUMENT"};
// Setting this to true ends the instrument's sounding notes at once, whereas a change of "Solo"
// leaves them sounding.
inline const juce::Identifier Mute{"Mute"};
inline const juce::Identifier Solo{"Solo"};
inline const juce::Identifier Name{"Name"};
// InstrumentFactory reads this to choose the class, so it must be in the node before the
// instrument is made.
inline const juce::Identifier Type{"Type"};
inline const juce::Identifier LabelColour{"LabelColour"};
// Holds the port's name as text, not an index; the default is WindowsMidiPort::portName.
inline const juce::Identifier MidiOutputPort{"MidiOutputPort"};
inline const juce::Identifier MidiChannel{"MidiChannel"};
inline const juce::Identifier INPUTCOMBINATION{"INPUTCOMBINATION"};

// "Type" texts
inline const juce::Identifier CHORDMACHINE{"CHORDMACHINE"};
// These three are values of "Type", not node types: the node itself is an "INSTRUMENT" in each
// case. The factory compares them as text, case included.
inline const juce::Identifier NOTEMATRIX{"NOTEMATRIX"};
inline const juce::Identifier NOTEMATRIXLEGACY{"NOTEMATRIXLEGACY"};

// Chord machine
inline const juce::Identifier CurrentChord{"CurrentChord"};
inline const juce::Identifier Mode{"Mode"};
inline const juce::Identifier EndChordsUponSceneSwitch{"EndChordsUponSceneSwitch"};
inline const juce::Identifier CHORDLIST{"CHORDLIST"};
inline const juce::Identifier CHORD{"CHORD"};
inline const juce::Identifier Velocity{"Velocity"};
inline const juce::Identifier NoteSpread{"NoteSpread"};
inline const juce::Identifier ChordName{"ChordName"};
inline const juce::Identifier ChordShortName{"ChordShortName"};
inline const juce::Identifier NOTELIST{"NOTELIST"};
inline const juce::Identifier NOTE{"NOTE"};
// Not interchangeable with "NoteNumber" of the note matrix below: a lookup with the wrong one
// finds no property and returns the fallback.
inline const juce::Identifier MidiNumber{"MidiNumber"};
inline const juce::Identifier ChordPlayed{"ChordPlayed"};
// Commands: property-change notices without a stored value
inline const juce::Identifier SendChord{"SendChord"};
// Since no value is stored, a listener must act on the property name alone; reading the property
// gives a void var.
inline const juce::Identifier StopAllChords{"StopAllChords"};
// Defined for older projects; nothing sends or reads it
inline const juce::Identifier ClearAllNotesForCurrentChord{"ClearAllNotesForCurrentChord"};

// Note matrix
inline const juce::Identifier EndNotesUponSceneSwitch{"EndNotesUponSceneSwitch"};
inline const juce::Identifier NoteLengthInMs{"NoteLengthInMs"};
inline const juce::Identifier NOTES{"NOTES"};
inline const juce::Identifier NoteNumber{"NoteNumber"};

// Legacy note matrix
inline const juce::Identifier Tonic{"Tonic"};
inline const juce::Identifier NumColumns{"NumColumns"};
inline const juce::Identifier NumRows{"NumRows"};
inline const juce::Identifier ColumnInterval{"ColumnInterval"};
inline const juce::Identifier TonicRow{"TonicRow"};
inline const juce::Identifier NoteVelocity{"NoteVelocity"};
inline const juce::Identifier HorizontalInputMin{"HorizontalInputMin"};
inline const juce::Identifier HorizontalInputMax{"HorizontalInputMax"};
inline const juce::Identifier VerticalInputMin{"VerticalInputMin"};
inline const juce::Identifier VerticalInputMax{"VerticalInputMax"};
inline const juce::Identifier CurrentRow{"CurrentRow"};
inline const juce::Identifier CurrentColumn{"CurrentColumn"};
inline const juce::Identifier InvertColumn{"InvertColumn"};
inline const juce::Identifier ROWINPUT{"ROWINPUT"};
inline const juce::Identifier COLUMNINPUT{"COLUMNINPUT"};
inline const juce::Identifier QUALIFIERLIST{"QUALIFIERLIST"};
// Commands: capture the last input value as a bound
inline const juce::Identifier SetVerticalInputMin{"SetVerticalInputMin"};
inline const juce::Identifier SetVerticalInputMax{"SetVerticalInputMax"};
inline const juce::Identifier SetHorizontalInputMin{"SetHorizontalInputMin"};
inline const juce::Identifier SetHorizontalInputMax{"SetHorizontalInputMax"};
} // namespace InstrumentIds
