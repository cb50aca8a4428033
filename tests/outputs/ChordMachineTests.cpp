/*
 * Plays chords through named inputs and compares the MIDI messages that reach a virtual port, byte
 * for byte and often with their times. A test fills chords in the node's tree, binds inputs to
 * them, discards the messages that this setup caused, then feeds or presses inputs and waits for a
 * number of messages. The reader keeps everything received, so readerStart marks where a test's
 * own messages begin. That mark has to be set after the setup and before the first trigger, or the
 * counts and comparisons shift.
 */
#include "InstrumentTestFixture.h"

using namespace zarvin::test;

namespace
{
/** A chord machine in an active scene; chord i listens to the inputs a test gives it. */
struct ChordMachineTest : InstrumentTest
{
    // The node is filled in along with the machine, so tests can edit the tree directly and the
    // machine reacts.
    ChordMachineTest() { machine = makeInstrument<ChordMachine> (InstrumentIds::CHORDMACHINE, &node); }

    // The machine is released while the node and the base fixture still exist.
    ~ChordMachineTest() override { machine.reset(); }

    juce::ValueTree chordNode (int index) { return chord (node, index); }

    // Each added note makes the chord sound once, so a test that compares messages calls
    // forgetAuditions() afterwards.
    void setNotes (int index, std::initializer_list<int> notes)
    {
        for (int note : notes)
            ChordMachine::addNoteToChord (chordNode (index), note);
    }

    // An event releases its chord by itself after a fixed time, while a qualifier holds it from
    // press to release. Gate mode tests depend on that difference.
    void triggerWith (int index, const juce::String& inputName, InputType type = InputType::event)
    {
        listenTo (combinationOf (chordNode (index)), inputName, type);
    }

    /** Notes added through the tree audition the chord: let those go by and forget them. */
    void forgetAuditions()
    {
        settle();
        // The clock has to pass the audition length, or the pending note-offs would arrive later
        // and be counted as the test's own messages.
        midiClock.advance (MidiNoteGroup::playLengthMs + 100);
        auto& port = *midi->getVirtualPort();
        port.notify();
        // getNextDueMs() returning false means that the port has nothing left to send; only then
        // is the reader's size a valid starting mark.
        EXPECT_TRUE (pumpUntil (
            [&port]
            {
                double dueMs = 0.0;
                return !port.getNextDueMs (dueMs);
            }));
        settle();
        readerStart = reader.size();
    }

    // Requires that at least readerStart messages were received, which holds once
    // forgetAuditions() has run, or with the initial mark of 0.
    std::vector<Bytes> sentAfterAuditions() const
    {
        auto all = sent();
        return std::vector<Bytes> (all.begin() + (std::ptrdiff_t) readerStart, all.end());
    }

    // The count is a total since readerStart, not an increment: a test that waited for 2 messages
    // and expects 2 more asks for 4.
    bool deliverMore (size_t count) { return deliver (readerStart + count); }

    juce::ValueTree node;
    std::shared_ptr<ChordMachine> machine;
    size_t readerStart = 0;
};
} // namespace

TEST_F (ChordMachineTest, AFreshNodeGetsTwelveEmptyChordsAndALoadedOneIsFilledUpToTwelve)
{
    ASSERT_NE (machine, nullptr);
    const auto chords = node.getChildWithName (InstrumentIds::CHORDLIST);
    ASSERT_EQ (chords.getNumChildren(), 12);

    for (const auto& c : chords)
    {
        EXPECT_EQ ((int) c.getProperty (InstrumentIds::Velocity), 100);
        EXPECT_EQ ((int) c.getProperty (InstrumentIds::NoteSpread), 0);
        EXPECT_EQ (c.getProperty (InstrumentIds::ChordName).toString(), "");
        EXPECT_EQ (c.getChildWithName (InstrumentIds::NOTELIST).getNumChildren(), 0);
        EXPECT_EQ (combinationOf (c).getNumChildren(), 0);
    }

    EXPECT_EQ ((int) node.getProperty (InstrumentIds::Mode), (int) ChordMachine::gateMode);
    EXPECT_TRUE ((bool) node.getProperty (InstrumentIds::EndChordsUponSceneSwitch));

    // Covers a list that is too short, exact and too long: 5 grows to 12, 12 stays and 14 keeps
    // its extra chords.
    for (const int existing : {5, 12, 14})
    {
        SCOPED_TRACE (existing);
        auto sceneNode = makeSceneNode();
        auto loaded = addInstrumentNode (sceneNode, InstrumentIds::CHORDMACHINE);
        auto list = loaded.getOrCreateChildWithName (InstrumentIds::CHORDLIST, nullptr);

        // The chords are added before the scene is made, so the machine meets them as loaded data.
        // A ValueTree refers to shared data, so list also shows the chords added during loading.
        for (int i = 0; i < existing; ++i)
            list.appendChild (juce::ValueTree (InstrumentIds::CHORD), nullptr);

        auto& scene = makeScene (sceneNode);
        auto other = std::dynamic_pointer_cast<ChordMachine> (scene.getInstrument (0));
        ASSERT_NE (other, nullptr);
        EXPECT_EQ (list.getNumChildren(), juce::jmax (12, existing));
        // Chords beyond the twelfth get a group but no trigger.
        EXPECT_EQ (other->getNumChordGroups(), juce::jmax (12, existing));
        EXPECT_EQ (other->getInputCombinations().size(), 12u);
    }
}

TEST_F (ChordMachineTest, ATriggerPlaysTheChordAscendingAndSpreadInTime)
{
    // The notes are given unsorted and with 60 twice; three note-ons in rising order are expected,
    // 20 ms apart.
    setNotes (0, {67, 60, 64, 60});
    chordNode (0).setProperty (InstrumentIds::NoteSpread, 20, nullptr);
    node.setProperty (InstrumentIds::MidiChannel, 3, nullptr);
    triggerWith (0, "Tap");
    forgetAuditions();

    // Taken before the trigger, so that the times below are measured from it: 0, 20 and 40 ms.
    const auto start = midiClock.nowMs();
    feed ("Tap", 0.8f);
    ASSERT_TRUE (deliverMore (3));

    const auto received = reader.get();
    const std::pair<Bytes, int64_t> expected[] = {{on (3, 60, 100), 0}, {on (3, 64, 100), 20}, {on (3, 67, 100), 40}};

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (received[readerStart + i].bytes, expected[i].first) << i;
        EXPECT_EQ (received[readerStart + i].atMs - start, expected[i].second) << i;
    }

    // The default of -1 matters: a missing property would otherwise convert to 0 and pass for
    // chord 0.
    EXPECT_TRUE (pumpUntil ([&] { return (int) node.getProperty (InstrumentIds::ChordPlayed, -1) == 0; }));
}

TEST_F (ChordMachineTest, OnlyStrengthsAtOrAboveTheThresholdPlay)
{
    setNotes (0, {60});
    combinationOf (chordNode (0)).setProperty (ModelIds::InputEventThreshold, 0.4, nullptr);
    triggerWith (0, "Tap");
    forgetAuditions();

    struct Case
    {
        float strength;
        float recorded;
    };

    // Not a number never reaches the threshold, and is not shown as a strength.
    const Case cases[] = {{0.39f, 0.39f}, {0.4f, 0.4f}, {NAN, 0.0f}, {1.0f, 1.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.strength);
        feed ("Tap", c.strength);
        EXPECT_FLOAT_EQ (ChordMachine::lastTriggerStrength.load(), c.recorded);

        // Past the trigger lock and the release, which in Gate mode ends the chord's notes.
        advance (300);
    }

    ASSERT_TRUE (deliverMore (6));
    settle();
    // The release follows even a strength too weak to play. So 0.39 gives one note-off, 0.4 a
    // note-on and note-off, not-a-number one note-off, and 1.0 a note-on and note-off.
    EXPECT_EQ (sentAfterAuditions(), (std::vector<Bytes>{off (1, 60), on (1, 60, 100), off (1, 60), off (1, 60),
                                                         on (1, 60, 100), off (1, 60)}));
}

TEST_F (ChordMachineTest, TriggerModeSilencesEveryChordBeforeItPlays)
{
    node.setProperty (InstrumentIds::Mode, (int) ChordMachine::triggerMode, nullptr);
    setNotes (0, {70});
    setNotes (2, {64, 60});
    setNotes (5, {65, 62});
    triggerWith (2, "ButtonA", InputType::qualifier);
    triggerWith (5, "ButtonB", InputType::qualifier);
    forgetAuditions();

    press ("ButtonA", true);
    // Five note-offs, one for each note of the three filled chords, precede the two note-ons,
    // which makes 7; the second trigger brings the total to 14. Chord 0 is silenced although it
    // was not triggered.
    ASSERT_TRUE (deliverMore (7));
    press ("ButtonB", true);
    ASSERT_TRUE (deliverMore (14));
    // A release does nothing in Trigger mode.
    press ("ButtonA", false);
    // Gives an unwanted message the chance to arrive before the exact comparison; without it, a
    // late note-off could go unnoticed.
    settle();

    EXPECT_EQ (sentAfterAuditions(),
               (std::vector<Bytes>{off (1, 70), off (1, 60), off (1, 64), off (1, 62), off (1, 65), on (1, 60, 100),
                                   on (1, 64, 100), off (1, 70), off (1, 60), off (1, 64), off (1, 62), off (1, 65),
                                   on (1, 62, 100), on (1, 65, 100)}));
}

TEST_F (ChordMachineTest, GateModeEndsOnlyTheReleasedChord)
{
    setNotes (2, {60, 64});
    setNotes (5, {62, 65});
    triggerWith (2, "ButtonA", InputType::qualifier);
    triggerWith (5, "ButtonB", InputType::qualifier);
    forgetAuditions();

    press ("ButtonA", true);
    press ("ButtonB", true);
    press ("ButtonA", false);
    ASSERT_TRUE (deliverMore (6));
    settle();

    EXPECT_EQ (sentAfterAuditions(), (std::vector<Bytes>{on (1, 60, 100), on (1, 64, 100), on (1, 62, 100),
                                                         on (1, 65, 100), off (1, 60), off (1, 64)}));
    // Chord 5 is still held, so 62 and 65 remain.
    EXPECT_EQ (machine->getNumSoundingNotes(), 2);
}

TEST_F (ChordMachineTest, AReleaseDuringTheSpreadEndsEachNoteNoEarlierThanItsNoteOn)
{
    // An Event releases its chord after 250 ms, while notes 300 ms apart are still to come.
    setNotes (0, {60, 64, 67});
    chordNode (0).setProperty (InstrumentIds::NoteSpread, 300, nullptr);
    triggerWith (0, "Tap");
    forgetAuditions();

    const auto start = midiClock.nowMs();
    feed ("Tap", 1.0f);
    advance (250);
    ASSERT_TRUE (deliverMore (6));

    auto received = sentSince (start);
    // The times here count from start, but the list still begins with the audition messages, so
    // the first readerStart entries are dropped.
    received.erase (received.begin(), received.begin() + (std::ptrdiff_t) readerStart);
    // The release comes before 64 and 67 have started. Their note-offs move to 300 and 600, the
    // times of their note-ons, and have to follow them in order; a note-off sent first would leave
    // the note hanging.
    const std::vector<std::pair<Bytes, int64_t>> expected = {
        {on (1, 60, 100), 0}, {off (1, 60), 0},       {on (1, 64, 100), 300},
        {off (1, 64), 300},   {on (1, 67, 100), 600}, {off (1, 67), 600},
    };
    EXPECT_EQ (received, expected);
    EXPECT_TRUE (hungNotes (sent()).empty());
}

TEST_F (ChordMachineTest, MutingEndsSoundingChordsAndStopAllChordsEndsEveryChord)
{
    setNotes (0, {60, 64});
    setNotes (1, {50});
    triggerWith (0, "ButtonA", InputType::qualifier);
    forgetAuditions();

    press ("ButtonA", true);
    ASSERT_TRUE (deliverMore (2));

    // Muted while the chord sounds: its notes end now, not at some later release.
    node.setProperty (InstrumentIds::Mute, true, nullptr);
    ASSERT_TRUE (deliverMore (4));
    press ("ButtonA", false);
    settle();
    // Still four messages: the later button release adds nothing, because muting has already ended
    // the notes.
    EXPECT_EQ (sentAfterAuditions(), (std::vector<Bytes>{on (1, 60, 100), on (1, 64, 100), off (1, 60), off (1, 64)}));

    // Muted: triggers are ignored; "StopAllChords" still sends every chord's note-offs.
    press ("ButtonA", true);
    // This notifies the tree's listeners without storing a value, so the property serves as a
    // command.
    node.sendPropertyChangeMessage (InstrumentIds::StopAllChords);
    // Three more note-offs, for 60, 64 and 50, bring the total from 4 to 7. The second chord is
    // included although no input triggered it.
    ASSERT_TRUE (deliverMore (7));
    settle();
    EXPECT_EQ (sentAfterAuditions().size(), 7u);
    EXPECT_EQ (sentAfterAuditions().back(), off (1, 50));
}

TEST_F (ChordMachineTest, NotesStartedBeforeAChannelOrNoteChangeStillEnd)
{
    setNotes (0, {60, 64});
    triggerWith (0, "ButtonA", InputType::qualifier);
    forgetAuditions();

    press ("ButtonA", true);
    ASSERT_TRUE (deliverMore (2));
    node.setProperty (InstrumentIds::MidiChannel, 2, nullptr);
    ChordMachine::removeNoteFromChord (chordNode (0), 64);
    press ("ButtonA", false);
    ASSERT_TRUE (deliverMore (5));
    settle();

    // The release ends the chord as it is now, 60 on channel 2, and also the notes as they were
    // started, 60 and 64 on channel 1. Using only the current settings would leave both sounding.
    EXPECT_EQ (sentAfterAuditions(),
               (std::vector<Bytes>{on (1, 60, 100), on (1, 64, 100), off (2, 60), off (1, 60), off (1, 64)}));
    EXPECT_TRUE (hungNotes (sent()).empty());
}

TEST_F (ChordMachineTest, AuditionsUseTheLimitedChannelAndVelocity)
{
    struct Case
    {
        int channel, velocity;
        Bytes noteOn;
    };

    // The low four bits of the status byte hold the channel less one, so channel 0 is raised to 1
    // (0x90) and 17 lowered to 16 (0x9F). Velocities above 127 become 127; 300 would not even fit
    // in a byte.
    const Case cases[] = {
        {0, 100, {0x90, 61, 100}},
        {17, 100, {0x9F, 61, 100}},
        {1, 200, {0x90, 61, 127}},
        {1, 300, {0x90, 61, 127}},
    };

    setNotes (0, {61});
    forgetAuditions();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channel * 1000 + c.velocity);
        node.setProperty (InstrumentIds::MidiChannel, c.channel, nullptr);
        chordNode (0).setProperty (InstrumentIds::Velocity, c.velocity, nullptr);
        // Messages pile up across the cases, so each case counts from the reader's current size.
        const auto before = reader.size();
        const auto start = midiClock.nowMs();
        chordNode (0).sendPropertyChangeMessage (InstrumentIds::SendChord);
        ASSERT_TRUE (deliver (before + 2));

        const auto received = reader.get();
        EXPECT_EQ (received[before].bytes, c.noteOn);
        EXPECT_EQ (received[before + 1].bytes, (Bytes{(uint8_t) (0x80 | (c.noteOn[0] & 0x0F)), 61, 0}));
        EXPECT_EQ (received[before + 1].atMs - start, MidiNoteGroup::playLengthMs);
    }
}

TEST_F (ChordMachineTest, AddingANoteItHasAlreadyAuditionsWithoutASecondCopy)
{
    setNotes (0, {60, 64});
    forgetAuditions();

    // The note goes straight into the tree, bypassing addNoteToChord(), so the machine itself has
    // to cope with the duplicate.
    auto notes = chordNode (0).getChildWithName (InstrumentIds::NOTELIST);
    juce::ValueTree duplicate (InstrumentIds::NOTE);
    duplicate.setProperty (InstrumentIds::MidiNumber, 64, nullptr);
    notes.appendChild (duplicate, nullptr);
    ASSERT_TRUE (deliverMore (2));

    EXPECT_EQ (machine->getChordNotes (0), juce::Array<int> ({60, 64}));
    // Only the note-ons are expected, since the MIDI clock has not been moved on to the end of the
    // audition.
    EXPECT_EQ (sentAfterAuditions(), (std::vector<Bytes>{on (1, 60, 100), on (1, 64, 100)}));
}

TEST_F (ChordMachineTest, TheSameChordTwiceNotifiesTheViewsEachTime)
{
    // Setting a ValueTree property to the value it already has does not notify listeners, so
    // counting the calls shows whether the second play of chord 3 is announced as well.
    struct PlayedCounter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            if (property == InstrumentIds::ChordPlayed)
                ++count;
        }

        int count = 0;
    } counter;

    node.addListener (&counter);
    setNotes (3, {60});
    triggerWith (3, "Tap");

    for (int i = 0; i < 2; ++i)
    {
        feed ("Tap", 1.0f);
        // Lets the trigger lock and the release pass, so that the second event is accepted.
        advance (300);
    }

    EXPECT_TRUE (pumpUntil ([&] { return counter.count == 2; }));
    EXPECT_EQ ((int) node.getProperty (InstrumentIds::ChordPlayed), 3);
    // The node outlives this local listener, so it has to be removed before the test returns.
    node.removeListener (&counter);
}
