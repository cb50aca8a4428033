/*
 * Checks what the chord machine, note matrix and legacy matrix share: the properties a new node
 * gets, the gates that decide whether an input plays, and the ending of notes when a scene, an
 * arrangement or the instrument itself goes. Values are fed to the test device and the result is
 * read as MIDI bytes at the far end of the virtual port. The reader keeps everything since the
 * start of the test, so expected counts are running totals that include earlier notes and
 * auditions. Waiting for the total and then settling lets a message too many show as well.
 */
#include "InstrumentTestFixture.h"

using namespace zarvin::test;

namespace
{
using InstrumentBase = InstrumentTest;

const juce::Identifier instrumentTypes[] = {InstrumentIds::CHORDMACHINE, InstrumentIds::NOTEMATRIX,
                                            InstrumentIds::NOTEMATRIXLEGACY};

/** A chord machine with notes 60 and 64 on chord 0, played by pressing ButtonA. */
juce::ValueTree chordMachineNode()
{
    juce::ValueTree node (InstrumentIds::INSTRUMENT);
    node.setProperty (InstrumentIds::Type, InstrumentIds::CHORDMACHINE.toString(), nullptr);
    juce::ValueTree chord (InstrumentIds::CHORD);
    chord.appendChild (juce::ValueTree (InstrumentIds::NOTELIST), nullptr);
    chord.appendChild (juce::ValueTree (InstrumentIds::INPUTCOMBINATION), nullptr);
    node.getOrCreateChildWithName (InstrumentIds::CHORDLIST, nullptr).appendChild (chord, nullptr);

    // chord is a handle to shared data, so notes and input added after it was appended still end
    // up in node.
    for (int note : {60, 64})
        ChordMachine::addNoteToChord (chord, note);

    InputCombination::addInput (InstrumentTest::combinationOf (chord), MappingChainTest::deviceId,
                                MappingTestDevice::typeName.toString(), "ButtonA", toInt (InputType::qualifier));
    return node;
}

/** A note matrix with note 70 of a minute's length, played by Pitch. */
juce::ValueTree noteMatrixNode()
{
    juce::ValueTree node (InstrumentIds::INSTRUMENT);
    node.setProperty (InstrumentIds::Type, InstrumentIds::NOTEMATRIX.toString(), nullptr);
    // Long enough that 70 does not end by itself during a test, so a note-off for it points to the
    // switch being tested.
    node.setProperty (InstrumentIds::NoteLengthInMs, 60000, nullptr);
    juce::ValueTree note (InstrumentIds::NOTE);
    note.setProperty (InstrumentIds::NoteNumber, 70, nullptr);
    node.getOrCreateChildWithName (InstrumentIds::NOTES, nullptr).appendChild (note, nullptr);
    InputCombination::addInput (node.getOrCreateChildWithName (InstrumentIds::INPUTCOMBINATION, nullptr),
                                MappingChainTest::deviceId, MappingTestDevice::typeName.toString(), "Pitch",
                                toInt (InputType::movement));
    return node;
}

/** Arrangement A: scene 0 holds a chord machine and a note matrix, scene 1 is
    empty. Arrangement B has one empty scene. */
struct InstrumentArrangements : InstrumentTest
{
    InstrumentArrangements()
    {
        juce::ValueTree managerNode (ModelIds::ARRANGEMENTMANAGER);
        juce::ValueTree a (ModelIds::ARRANGEMENT);
        a.setProperty (ModelIds::CurrentScene, 0, nullptr);
        a.appendChild (makeSceneNode(), nullptr);
        a.appendChild (makeSceneNode(), nullptr);
        auto instruments = list (a.getChild (0), ModelIds::INSTRUMENTLIST);
        instruments.appendChild (chordMachineNode(), nullptr);
        instruments.appendChild (noteMatrixNode(), nullptr);
        managerNode.appendChild (a, nullptr);

        juce::ValueTree b (ModelIds::ARRANGEMENT);
        b.appendChild (makeSceneNode(), nullptr);
        managerNode.appendChild (b, nullptr);

        arrangements = &loadProjectWith (managerNode);
    }

    juce::ValueTree instrumentNode (int index)
    {
        // Looks in scene 0 of whichever arrangement is current: in A, 0 is the chord machine and 1
        // the note matrix, but after a switch to B the list is empty.
        return list (arrangements->getCurrentArrangementTree().getChild (0), ModelIds::INSTRUMENTLIST).getChild (index);
    }

    /** Chord 0 (60, 64) and the matrix's 70 sound. */
    void playBoth()
    {
        press ("ButtonA", true);
        feed ("Pitch", 0.5f);
        // Two note-ons from the chord, then one from the matrix, whose only note takes the value
        // 0.5. The tests build on these three being the first messages out.
        ASSERT_TRUE (reader.waitFor (3));
        EXPECT_EQ (sent(), (std::vector<Bytes>{on (1, 60, 100), on (1, 64, 100), on (1, 70, 100)}));
    }

    std::vector<Bytes> sentFrom (size_t index) const
    {
        // index must not pass the number of messages, or the start iterator would lie beyond the
        // end; callers pass 3, to skip playBoth's note-ons, after waiting for at least five
        // messages.
        const auto all = sent();
        return std::vector<Bytes> (all.begin() + (std::ptrdiff_t) index, all.end());
    }

    ArrangementManager* arrangements = nullptr;
};
} // namespace

TEST_F (InstrumentBase, ANewNodeGetsTheCommonDefaults)
{
    for (const auto& type : instrumentTypes)
    {
        SCOPED_TRACE (type.toString());
        juce::ValueTree node;
        auto instrument = makeInstrument<Instrument> (type, &node);
        ASSERT_NE (instrument, nullptr);
        EXPECT_FALSE ((bool) node.getProperty (InstrumentIds::Mute));
        EXPECT_FALSE ((bool) node.getProperty (InstrumentIds::Solo));
        EXPECT_EQ (node.getProperty (InstrumentIds::Name).toString(), "");
        EXPECT_EQ (node.getProperty (InstrumentIds::Type).toString(), type.toString());
        EXPECT_EQ (node.getProperty (InstrumentIds::LabelColour).toString(), "ffffffff");
        EXPECT_EQ (node.getProperty (InstrumentIds::MidiOutputPort).toString(), "Zarvin");
        EXPECT_EQ ((int) node.getProperty (InstrumentIds::MidiChannel), 1);
    }
}

TEST_F (InstrumentBase, AnUnknownTypeMakesNothingAndTheNodeStays)
{
    auto sceneNode = makeSceneNode();
    auto node = addInstrumentNode (sceneNode, "DRUMKIT");
    auto& scene = makeScene (sceneNode);
    // The node still counts as a slot, which keeps instrument indexes in step with the nodes;
    // getInstrument gives null for it, so callers have to check.
    EXPECT_EQ (scene.getNumInstruments(), 1);
    EXPECT_EQ (scene.getInstrument (0), nullptr);
    EXPECT_TRUE (node.getParent().isValid());
    EXPECT_EQ (InstrumentFactory::create (node, scene, *scene.getActivity()), nullptr);
}

TEST_F (InstrumentBase, AGlobalScenePlaysUnlessTheCurrentSceneIgnoresGlobalScenes)
{
    // Both scenes share this holder, so setting the current scene below is seen by the global one.
    auto current = std::make_shared<Scene::Activity::CurrentScene>();
    auto globalNode = makeSceneNode();
    globalNode.setProperty (ModelIds::IsGlobal, 1, nullptr);
    auto matrixNode = addInstrumentNode (globalNode, InstrumentIds::NOTEMATRIX);
    auto legacyNode = addInstrumentNode (globalNode, InstrumentIds::NOTEMATRIXLEGACY);
    auto& global = makeScene (globalNode, current);
    NoteMatrix::addNote (matrixNode, 80);
    NoteMatrix::addNote (matrixNode, 90);
    listenTo (combinationOf (matrixNode), "Pitch", InputType::movement);
    listenTo (combinationOf (legacyNode.getChildWithName (InstrumentIds::ROWINPUT)), "Roll", InputType::movement);
    // Each addNote above sounds its note once, and those two messages come before anything the
    // inputs play.
    const size_t auditions = 2;
    ASSERT_TRUE (reader.waitFor (auditions));

    // No current scene: a global scene acts.
    feed ("Pitch", 0.9f);
    // With two notes each takes half the range, so 0.9 falls to the upper one, 90.
    ASSERT_TRUE (reader.waitFor (auditions + 1));
    EXPECT_EQ (notesPlayed().back(), 90);

    auto ordinaryNode = makeSceneNode();
    auto& ordinary = makeScene (ordinaryNode, current);
    ordinary.setActive (true);
    current->set (ordinary.getActivity());
    ordinaryNode.setProperty (ModelIds::IgnoreGlobalScenes, 1, nullptr);
    settle(); // the gates change on the device thread, between two values

    // Ignored: the note matrix stops, the legacy matrix plays whatever the scene.
    feed ("Pitch", 0.1f);
    feed ("Roll", 1.0f);
    ASSERT_TRUE (reader.waitFor (auditions + 2));
    settle();
    // 0.1 would have played 80 from the note matrix; the one new note is 67, from the legacy
    // matrix.
    EXPECT_EQ (notesPlayed().back(), 67);
    EXPECT_EQ (reader.size(), auditions + 2);
    EXPECT_FALSE (global.isActive());
}

TEST_F (InstrumentBase, TheGlobalMuteSilencesEveryInstrumentAndSoloSilencesTheOthers)
{
    juce::ValueTree node;
    auto matrix = makeInstrument<NoteMatrix> (InstrumentIds::NOTEMATRIX, &node);
    listenTo (combinationOf (node), "Pitch", InputType::movement);
    NoteMatrix::addNote (node, 60);
    NoteMatrix::addNote (node, 72);
    size_t expected = 2; // the two auditions

    struct Case
    {
        bool globalMute;
        int soloCount;
        bool soloed;
        bool plays;
    };

    // In order: nothing set plays; the global mute silences; it does so even for a soloed
    // instrument; a solo elsewhere silences this one; its own solo lets it play.
    const Case cases[] = {
        {false, 0, false, true},  {true, 0, false, false}, {true, 1, true, false},
        {false, 1, false, false}, {false, 1, true, true},
    };

    // Changes only when a note plays. The first case feeds 0.9 and plays 72, the three silent ones
    // feed 0.1 to no effect, and the last feeds 0.1 again and plays 60, so expected goes from 2 to
    // 4.
    bool highPlayedLast = false;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.globalMute << " " << c.soloCount << " " << c.soloed);
        OutputDevice::setGlobalMuteIsOn (c.globalMute);
        OutputDevice::setSoloCount (c.soloCount);
        node.setProperty (InstrumentIds::Solo, c.soloed, nullptr);
        EXPECT_EQ (matrix->passesInputGate(), c.plays);

        // Always the other note's slice, so that an accepted value plays.
        feed ("Pitch", highPlayedLast ? 0.1f : 0.9f);

        if (c.plays)
        {
            highPlayedLast = !highPlayedLast;
            ++expected;
        }

        // For a silent case the total is already there and this returns at once; the settling and
        // exact count that follow catch a stray note.
        ASSERT_TRUE (reader.waitFor (expected));
        settle();
        EXPECT_EQ (reader.size(), expected);
    }
}

TEST_F (InstrumentArrangements, LeavingTheArrangementEndsEverySoundingNote)
{
    playBoth();

    arrangements->switchToArrangement (1);
    EXPECT_TRUE (pumpUntil ([&] { return arrangements->getCurrentArrangementIndex() == 1; }));
    ASSERT_TRUE (reader.waitFor (6));
    settle();

    EXPECT_EQ (sentFrom (3), (std::vector<Bytes>{off (1, 60), off (1, 64), off (1, 70)}));
    EXPECT_TRUE (hungNotes (sent()).empty());
}

TEST_F (InstrumentArrangements, RemovingAnInstrumentEndsItsSoundingNotes)
{
    playBoth();

    Scene::removeNode (instrumentNode (0), nullptr);
    // Five and not six: only the chord machine is removed, so 70 goes on sounding and gets no
    // note-off.
    ASSERT_TRUE (reader.waitFor (5));
    settle();
    EXPECT_EQ (sentFrom (3), (std::vector<Bytes>{off (1, 60), off (1, 64)}));
}

TEST_F (InstrumentArrangements, SwitchingScenesEndsNotesWhenSoConfigured)
{
    playBoth();

    // Neither end-upon-switch property is set here, so ending the notes is what both instruments
    // do by default.
    arrangements->getArrangement().switchToScene (1);
    EXPECT_TRUE (pumpUntil ([&] { return arrangements->getArrangement().getCurrentSceneIndex() == 1; }));
    ASSERT_TRUE (reader.waitFor (6));
    settle();
    EXPECT_EQ (sentFrom (3), (std::vector<Bytes>{off (1, 60), off (1, 64), off (1, 70)}));
}

TEST_F (InstrumentArrangements, AChordKeptAcrossASceneSwitchStillEndsOnItsRelease)
{
    instrumentNode (0).setProperty (InstrumentIds::EndChordsUponSceneSwitch, false, nullptr);
    instrumentNode (1).setProperty (InstrumentIds::EndNotesUponSceneSwitch, false, nullptr);
    playBoth();

    arrangements->getArrangement().switchToScene (1);
    EXPECT_TRUE (pumpUntil ([&] { return arrangements->getArrangement().getCurrentSceneIndex() == 1; }));
    settle();
    // The switch is over and still only playBoth's three note-ons are out: with both properties
    // false no note was ended.
    EXPECT_EQ (reader.size(), 3u);

    // Its scene no longer acts, but the chord it left sounding still ends.
    press ("ButtonA", false);
    ASSERT_TRUE (reader.waitFor (5));
    settle();
    EXPECT_EQ (sentFrom (3), (std::vector<Bytes>{off (1, 60), off (1, 64)}));
}
