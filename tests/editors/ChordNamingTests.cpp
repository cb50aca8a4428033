// Chord names from pitch classes: every chord type of the table, inversions
// and octaves, the symmetric augmented triad, and the short cases.

#include "editors/instruments/ChordNames.h"
#include "outputs/InstrumentIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A "CHORD" holding the notes in the order given. */
juce::ValueTree chordOf (const std::vector<int>& notes)
{
    juce::ValueTree chord (InstrumentIds::CHORD);
    juce::ValueTree list (InstrumentIds::NOTELIST);

    for (int number : notes)
    {
        juce::ValueTree note (InstrumentIds::NOTE);
        note.setProperty (InstrumentIds::MidiNumber, number, nullptr);
        list.appendChild (note, nullptr);
    }

    chord.appendChild (list, nullptr);
    return chord;
}

struct NamingCase
{
    std::vector<int> notes;
    const char* name;
    const char* shortName;
};

const NamingCase namingCases[] = {
    // Every type of the table, on C and on another root.
    {{60, 64, 67}, "C Major", "C Major"},
    {{62, 66, 69}, "D Major", "D Major"},
    {{60, 63, 67}, "C Minor", "C Minor"},
    {{69, 72, 76}, "A Minor", "A Minor"},
    {{60, 62, 67}, "C Sus2 / G Sus4", "C Sus2"},
    {{65, 67, 72}, "F Sus2 / C Sus4", "F Sus2"},
    {{60, 64, 68}, "C / E / G# Aug5", "C Aug5"},
    {{61, 65, 69}, "C# / F / A Aug5", "C# Aug5"},
    {{65, 69, 73}, "C# / F / A Aug5", "C# Aug5"},
    {{60, 63, 66}, "C Dim5", "C Dim5"},
    {{71, 74, 77}, "B Dim5", "B Dim5"},
    {{60, 64, 67, 71}, "C Major 7", "C Major 7"},
    {{65, 69, 72, 76}, "F Major 7", "F Major 7"},
    {{60, 63, 67, 70}, "C Minor 7", "C Minor 7"},
    {{62, 65, 69, 72}, "D Minor 7", "D Minor 7"},
    {{60, 64, 67, 70}, "C Dom. 7", "C Dom. 7"},
    {{67, 71, 74, 77}, "G Dom. 7", "G Dom. 7"},
    {{60, 63, 67, 71}, "C Minor-Major 7", "C Min-Maj 7"},
    {{69, 72, 76, 80}, "A Minor-Major 7", "A Min-Maj 7"},
    {{60, 64, 68, 71}, "C Augmented Major 7", "C Aug Maj 7"},
    {{63, 67, 71, 74}, "D# Augmented Major 7", "D# Aug Maj 7"},
    {{60, 64, 68, 70}, "C Augmented Dom. 7", "C Aug Dom 7"},
    {{66, 70, 74, 76}, "F# Augmented Dom. 7", "F# Aug Dom 7"},
    {{60, 62, 64, 67}, "C Major add 9", "C Maj add 9"},
    {{67, 69, 71, 74}, "G Major add 9", "G Maj add 9"},
    {{60, 62, 63, 67}, "C Minor add 9", "C min add 9"},
    {{64, 66, 67, 71}, "E Minor add 9", "E min add 9"},
    {{60, 62, 64, 67, 71}, "C Major 9", "C Major 9"},
    {{70, 72, 74, 77, 81}, "A# Major 9", "A# Major 9"},
    // C E G A are the classes of A Minor 7: the sixth chord on C is named by the table's row.
    {{60, 64, 67, 69}, "A Minor 7", "A Minor 7"},
    // Inversions, octaves and doublings name the same chord.
    {{64, 67, 72}, "C Major", "C Major"},
    {{48, 76, 67, 60, 84}, "C Major", "C Major"},
    // One or two classes are listed from C up; the order of the notes does not matter.
    {{64}, "E", "E"},
    {{60, 72}, "C", "C"},
    {{67, 60}, "C + G", "C + G"},
    {{61, 70}, "C# + A#", "C# + A#"},
    // Three or more classes that form no type of the table.
    {{60, 61, 62}, "---", "---"},
    {{60, 65, 71}, "---", "---"},
    {{60, 62, 64, 65, 67, 69, 71}, "---", "---"},
    // No notes.
    {{}, "", ""},
};
} // namespace

TEST (ChordNaming, EveryChordTypeAndTheShortCasesAreNamedAsTheTableSays)
{
    for (const auto& c : namingCases)
    {
        const auto names = ChordNaming::getChordNamesOfChord (chordOf (c.notes));
        EXPECT_EQ (names.name, c.name) << c.shortName;
        EXPECT_EQ (names.shortName, c.shortName) << c.name;
    }
}

TEST (ChordNaming, TheRootIsTheLowestRotationThatMatchesExactly)
{
    const int augmented[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    int flags[12] = {};
    flags[1] = flags[5] = flags[9] = 1; // C#, F, A
    EXPECT_EQ (ChordNaming::findChordRoot (flags, augmented), 1);

    flags[2] = 1; // a class outside the pattern prevents every match
    EXPECT_EQ (ChordNaming::findChordRoot (flags, augmented), -1);

    const int empty[12] = {};
    EXPECT_EQ (ChordNaming::findChordRoot (empty, empty), 0);
}

TEST (ChordNaming, StoringNamesWritesOnlyWhatChanged)
{
    auto chord = chordOf ({60, 64, 67});

    struct Counter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            changed.add (property.toString());
        }

        juce::StringArray changed;
    } counter;

    chord.addListener (&counter);
    ChordNaming::storeChordNames (chord, ChordNaming::getChordNamesOfChord (chord));
    EXPECT_EQ (counter.changed, juce::StringArray ({"ChordName", "ChordShortName"}));
    EXPECT_EQ (chord[InstrumentIds::ChordName].toString(), "C Major");

    counter.changed.clear();
    ChordNaming::storeChordNames (chord, ChordNaming::getChordNamesOfChord (chord));
    EXPECT_TRUE (counter.changed.isEmpty());

    ChordNaming::storeChordNames (chord, {"C Sus2 / G Sus4", "C Sus2"});
    EXPECT_EQ (counter.changed, juce::StringArray ({"ChordName", "ChordShortName"}));
    chord.removeListener (&counter);
}
