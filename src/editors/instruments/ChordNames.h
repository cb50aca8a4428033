#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The long and short name of the chord a set of pitch classes forms. The long
    name is stored as "ChordName" and shown in the chord editor, the short one
    as "ChordShortName" on the chord buttons. */
struct ChordNames
{
    juce::String name, shortName;
};

/** Names chords from their pitch classes alone: octaves, doublings and the
    order of the notes do not matter, and the root comes from the chord's
    pattern, not from its lowest note. Pure logic. */
namespace ChordNaming
{
/** "C", "C#", "D" ... "B", index = note number mod 12. */
const juce::StringArray& getNoteNames();

/** The lowest root r at which the flags equal the pattern rotated to r
    (flags[(r + k) mod 12] = pattern[k] for every k); -1 when none does. */
int findChordRoot (const int flags[12], const int pattern[12]);

/** Empty for no classes; one or two classes joined with " + "; three or more
    named from the chord type table, "---" when no type matches. */
ChordNames getChordNames (const int flags[12], int count);

/** The names of the notes of a "CHORD" node's "NOTELIST". */
ChordNames getChordNamesOfChord (const juce::ValueTree& chord);

/** Stores the names as "ChordName" and "ChordShortName", each only when it differs; no undo. */
void storeChordNames (juce::ValueTree chord, const ChordNames& names);
} // namespace ChordNaming
