/*
 * Turns a set of pitch classes into a long and a short chord name. The notes of a chord node are
 * folded into twelve flags and a count of distinct classes. The count then decides between empty
 * names, a plain list of notes and a search of the chord type table, in which each type is tried
 * at the twelve possible roots until one fits. Writing the names to the tree is a separate step,
 * so working them out changes nothing.
 */
#include "editors/instruments/ChordNames.h"

#include "outputs/InstrumentIds.h"

namespace ChordNaming
{
namespace
{
// One row of the table: semitones above the root, of which the first numIntervals count, and the
// rule for building the long name. The short name is the root followed by shortSuffix whatever the
// form.
struct ChordType
{
    enum class LongForm
    {
        plain,     // R + suffix
        // One set of classes has two readings here: C, D, G is C Sus2 and also G Sus4, so the long
        // name gives both.
        suspended, // R + " Sus2 / " + (R + 7) + " Sus4"
        // The notes lie four semitones apart all the way round the octave, so each of them can be
        // the root: C, E, G# gives "C / E / G# Aug5".
        augmented  // R + " / " + (R + 4) + " / " + (R + 8) + " Aug5"
    };

    int intervals[5];
    int numIntervals;
    LongForm form;
    const char* longSuffix;
    const char* shortSuffix;
};

// In matching order; no two types match the same set of classes, and only the
// augmented triad matches at more than one root.
const ChordType chordTypeTable[] = {
    {{0, 4, 7}, 3, ChordType::LongForm::plain, " Major", " Major"},
    {{0, 3, 7}, 3, ChordType::LongForm::plain, " Minor", " Minor"},
    {{0, 2, 7}, 3, ChordType::LongForm::suspended, "", " Sus2"},
    {{0, 4, 8}, 3, ChordType::LongForm::augmented, "", " Aug5"},
    {{0, 3, 6}, 3, ChordType::LongForm::plain, " Dim5", " Dim5"},
    {{0, 4, 7, 11}, 4, ChordType::LongForm::plain, " Major 7", " Major 7"},
    {{0, 3, 7, 10}, 4, ChordType::LongForm::plain, " Minor 7", " Minor 7"},
    {{0, 4, 7, 10}, 4, ChordType::LongForm::plain, " Dom. 7", " Dom. 7"},
    {{0, 3, 7, 11}, 4, ChordType::LongForm::plain, " Minor-Major 7", " Min-Maj 7"},
    {{0, 4, 8, 11}, 4, ChordType::LongForm::plain, " Augmented Major 7", " Aug Maj 7"},
    {{0, 4, 8, 10}, 4, ChordType::LongForm::plain, " Augmented Dom. 7", " Aug Dom 7"},
    {{0, 2, 4, 7}, 4, ChordType::LongForm::plain, " Major add 9", " Maj add 9"},
    {{0, 2, 3, 7}, 4, ChordType::LongForm::plain, " Minor add 9", " min add 9"},
    {{0, 2, 4, 7, 11}, 5, ChordType::LongForm::plain, " Major 9", " Major 9"},
};
} // namespace

const juce::StringArray& getNoteNames()
{
    static const juce::StringArray names{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return names;
}

// All twelve classes are compared, so an extra note rules a match out just as a missing one does.
// For A, C, E the flags 0, 4 and 9 are set, and the minor pattern 0, 3, 7 fits at root 9: 9, 12
// mod 12 = 0 and 16 mod 12 = 4. Flags are tested for equality with the pattern, so a set flag must
// be exactly 1.
int findChordRoot (const int flags[12], const int pattern[12])
{
    for (int root = 0; root < 12; ++root)
    {
        bool matches = true;

        for (int k = 0; k < 12 && matches; ++k)
            matches = flags[(root + k) % 12] == pattern[k];

        if (matches)
            return root;
    }

    return -1;
}

// The count must be the number of set flags; it is not checked against them, yet it alone selects
// the branch.
ChordNames getChordNames (const int flags[12], int count)
{
    const auto& noteNames = getNoteNames();

    if (count <= 0)
        return {};

    if (count <= 2)
    {
        juce::StringArray present;

        // The scan runs upwards from C, so G and C give "C + G" whichever was entered first.
        for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
            if (flags[pitchClass] != 0)
                present.add (noteNames[pitchClass]);

        const auto joined = present.joinIntoString (" + ");
        return {joined, joined};
    }

    for (const auto& type : chordTypeTable)
    {
        int pattern[12] = {};

        for (int i = 0; i < type.numIntervals; ++i)
            pattern[type.intervals[i]] = 1;

        const int root = findChordRoot (flags, pattern);

        if (root < 0)
            continue;

        const auto nameAt = [&noteNames, root] (int interval) { return noteNames[(root + interval) % 12]; };
        const auto r = nameAt (0);

        switch (type.form)
        {
            case ChordType::LongForm::suspended:
                return {r + " Sus2 / " + nameAt (7) + " Sus4", r + type.shortSuffix};
            case ChordType::LongForm::augmented:
                return {r + " / " + nameAt (4) + " / " + nameAt (8) + " Aug5", r + type.shortSuffix};
            case ChordType::LongForm::plain:
                break;
        }

        return {r + type.longSuffix, r + type.shortSuffix};
    }

    return {"---", "---"};
}

ChordNames getChordNamesOfChord (const juce::ValueTree& chord)
{
    int flags[12] = {};
    int count = 0;

    // A chord without a note list yields an invalid tree with no children, so the count stays 0
    // and the names come out empty.
    for (const auto& note : chord.getChildWithName (InstrumentIds::NOTELIST))
    {
        // The remainder of a negative number is negative in C++, so 12 is added before the second
        // mod: -1 becomes 11 and stays a valid index.
        const int pitchClass = ((int) note[InstrumentIds::MidiNumber] % 12 + 12) % 12;

        // Only the first note of a class counts, so C, E, G and a higher C make three classes, not
        // four.
        if (flags[pitchClass] == 0)
            ++count;

        flags[pitchClass] = 1;
    }

    return getChordNames (flags, count);
}

void storeChordNames (juce::ValueTree chord, const ChordNames& names)
{
    if (!chord.isValid())
        return;

    // setProperty notifies only on a change; an absent property counts as empty.
    if (chord[InstrumentIds::ChordName].toString() != names.name || !chord.hasProperty (InstrumentIds::ChordName))
        chord.setProperty (InstrumentIds::ChordName, names.name, nullptr);

    // The second test matters for an empty name: an absent property also reads as an empty string,
    // so the comparison alone would never create it.
    if (chord[InstrumentIds::ChordShortName].toString() != names.shortName ||
        !chord.hasProperty (InstrumentIds::ChordShortName))
        chord.setProperty (InstrumentIds::ChordShortName, names.shortName, nullptr);
}
} // namespace ChordNaming
