/*
 * Tests NoteMatrix, which divides the input range into equal slices, one per listed note, and
 * plays a note when the input enters another slice. Values travel from the simulated Pitch through
 * the instrument to the reader, which collects the sent bytes with their times, while registered
 * listeners hear of played notes through the message loop. The reader keeps what earlier loop
 * rounds sent, so tests with several rounds take its size first and index from there. Notes added
 * while the instrument runs are auditioned, so tests that need silence at the start build the node
 * first and load it afterwards.
 */
#include "InstrumentTestFixture.h"

using namespace zarvin::test;

namespace
{
/** A note matrix in an active scene, moved by the test device's Pitch. */
struct NoteMatrixTest : InstrumentTest
{
    NoteMatrixTest()
    {
        matrix = makeInstrument<NoteMatrix> (InstrumentIds::NOTEMATRIX, &node);
        listenTo (combinationOf (node), "Pitch", InputType::movement);
    }

    ~NoteMatrixTest() override { matrix.reset(); }

    /** Notes put straight into the loaded node (adding them at run time auditions them). */
    void loadNotes (std::initializer_list<int> numbers)
    {
        // Replaces the fixture's node and matrix with new ones. The list must be complete before
        // makeScene, because a note added to a running matrix is played as an audition.
        auto sceneNode = makeSceneNode();
        node = addInstrumentNode (sceneNode, InstrumentIds::NOTEMATRIX);
        auto list = node.getOrCreateChildWithName (InstrumentIds::NOTES, nullptr);

        for (int number : numbers)
        {
            juce::ValueTree note (InstrumentIds::NOTE);
            note.setProperty (InstrumentIds::NoteNumber, number, nullptr);
            list.appendChild (note, nullptr);
        }

        auto& scene = makeScene (sceneNode);
        scene.setActive (true);
        matrix = std::dynamic_pointer_cast<NoteMatrix> (scene.getInstrument (0));
        // The constructor connected Pitch to the previous node, so the new one needs its own
        // input.
        listenTo (combinationOf (node), "Pitch", InputType::movement);
    }

    juce::ValueTree node;
    std::shared_ptr<NoteMatrix> matrix;
};

// Writes its id and the note to a log that several listeners can share, so the log also shows the
// order in which they were called. It holds the log by reference, and the log must outlive it.
struct RecordingListener : NoteMatrix::Listener
{
    RecordingListener (std::vector<std::pair<int, int>>& logToUse, int idToUse)
        : log (logToUse)
        , id (idToUse)
    {
    }

    void notePlayed (int noteNumber) override { log.push_back ({id, noteNumber}); }

    std::vector<std::pair<int, int>>& log;
    const int id;
};
} // namespace

TEST (NoteMatrixSlices, EachNoteCoversAnEqualSliceAndOutOfRangeValuesPlayNothing)
{
    // Four notes make slices of 0.25: 0.24 times 4 is 0.96, slice 0, and 0.25 is exactly slice 1.
    // A value of 1.0 would be slice 4, so the top is held at the last note, as is anything larger.
    const juce::Array<int> notes ({60, 62, 64, 65});

    struct Case
    {
        float value;
        int note;
    };

    // Below 0 or not a number is no position: no note rather than note 0.
    const Case cases[] = {{0.0f, 60}, {0.24f, 60},   {0.25f, 62},    {0.5f, 64},   {0.99f, 65},    {1.0f, 65},
                          {7.5f, 65}, {1.0e30f, 65}, {INFINITY, 65}, {-0.01f, -1}, {-1.0e30f, -1}, {NAN, -1}};

    for (const auto& c : cases)
        EXPECT_EQ (NoteMatrix::noteForValue (notes, c.value), c.note) << c.value;

    // An empty list has no slices to choose from and gives the same -1 as an unusable value.
    EXPECT_EQ (NoteMatrix::noteForValue ({}, 0.5f), -1);
}

TEST_F (NoteMatrixTest, MovingThroughTheSlicesPlaysEachNewNoteOnce)
{
    loadNotes ({65, 60, 64, 62});
    // The notes were loaded out of order; slices are assigned from low to high pitch.
    EXPECT_EQ (matrix->getNotes(), juce::Array<int> ({60, 62, 64, 65}));

    // 0.1 to 0.24 share slice 0 and play 60 once, -0.5 and NAN play nothing, and 1.0 stays in the
    // slice of 0.99. Only the return to 0.0 plays 60 a second time.
    for (const float value : {0.1f, 0.2f, 0.24f, -0.5f, NAN, 0.25f, 0.5f, 0.99f, 1.0f, 0.0f})
        feed ("Pitch", value);

    // Note-ons after the first wait behind queued note-offs: the port's thread writes them.
    ASSERT_TRUE (reader.waitFor (5));
    settle();
    EXPECT_EQ (notesPlayed(), (std::vector<int>{60, 62, 64, 65, 60}));
}

TEST_F (NoteMatrixTest, NotesHaveTheirLengthVelocityAndChannel)
{
    struct Case
    {
        int lengthMs;
        int64_t offAfterMs;
    };

    // A negative length still ends the note, at the same time and after its note-on.
    for (const auto c : {Case{250, 250}, Case{-40, 0}})
    {
        SCOPED_TRACE (c.lengthMs);
        loadNotes ({60, 72});
        node.setProperty (InstrumentIds::NoteLengthInMs, c.lengthMs, nullptr);
        node.setProperty (InstrumentIds::Velocity, 90, nullptr);
        node.setProperty (InstrumentIds::MidiChannel, 2, nullptr);

        // The first round leaves two messages in the reader, so the second one has to look behind
        // them.
        const auto before = reader.size();
        const auto start = midiClock.nowMs();
        // With two notes the slices meet at 0.5, so 0.75 selects 72.
        feed ("Pitch", 0.75f);
        ASSERT_TRUE (deliver (before + 2));

        const auto received = reader.get();
        EXPECT_EQ (received[before].bytes, on (2, 72, 90));
        EXPECT_EQ (received[before].atMs - start, 0);
        EXPECT_EQ (received[before + 1].bytes, off (2, 72));
        EXPECT_EQ (received[before + 1].atMs - start, c.offAfterMs);
    }
}

TEST_F (NoteMatrixTest, WithoutNotesNothingIsPlayedOrPosted)
{
    std::vector<std::pair<int, int>> log;
    RecordingListener listener (log, 1);
    matrix->addListener (&listener);

    feed ("Pitch", 0.5f);
    settle();
    EXPECT_TRUE (sent().empty());
    EXPECT_TRUE (log.empty());
    // The listener is a local registered by its address, and the matrix outlives it, so it must be
    // removed before the test returns.
    matrix->removeListener (&listener);
}

TEST_F (NoteMatrixTest, AddingANoteAuditionsItEvenWhileMutedOrInactive)
{
    node.setProperty (InstrumentIds::Mute, true, nullptr);
    node.setProperty (InstrumentIds::NoteLengthInMs, 400, nullptr);
    const auto start = midiClock.nowMs();
    NoteMatrix::addNote (node, 67);
    // A number already in the list is not added again: the list stays at one entry and only one
    // audition is heard.
    NoteMatrix::addNote (node, 67);
    ASSERT_TRUE (deliver (2));

    const auto received = sentSince (start);
    EXPECT_EQ (received, (std::vector<std::pair<Bytes, int64_t>>{{on (1, 67, 100), 0}, {off (1, 67), 400}}));
    EXPECT_EQ (matrix->getNotes(), juce::Array<int> ({67}));

    // Muted: moving plays nothing.
    feed ("Pitch", 0.5f);
    settle();
    EXPECT_EQ (reader.size(), 2u);
}

TEST_F (NoteMatrixTest, LeavingTheSceneEndsEveryListedNote)
{
    for (const bool endNotes : {true, false})
    {
        SCOPED_TRACE (endNotes);
        const auto auditionsStart = reader.size();
        auto sceneNode = makeSceneNode();
        auto matrixNode = addInstrumentNode (sceneNode, InstrumentIds::NOTEMATRIX);
        auto& scene = makeScene (sceneNode);
        scene.setActive (true);
        matrixNode.setProperty (InstrumentIds::EndNotesUponSceneSwitch, endNotes, nullptr);
        matrixNode.setProperty (InstrumentIds::MidiChannel, 4, nullptr);
        NoteMatrix::addNote (matrixNode, 64);
        NoteMatrix::addNote (matrixNode, 60);
        // Two auditions make four messages. Letting their note-offs pass first means that whatever
        // follows the scene switch was sent because of the switch.
        EXPECT_TRUE (deliver (auditionsStart + 4));

        const auto before = reader.size();
        scene.setActive (false);

        if (endNotes)
            ASSERT_TRUE (reader.waitFor (before + 2));

        settle();
        const auto all = sent();
        const auto ended = std::vector<Bytes> (all.begin() + (std::ptrdiff_t) before, all.end());
        // Both notes are already silent, yet each gets a note-off on channel 4, lowest first
        // although 64 was added before 60. With the setting off, nothing at all may be sent.
        EXPECT_EQ (ended, endNotes ? (std::vector<Bytes>{off (4, 60), off (4, 64)}) : std::vector<Bytes>{});
    }
}

TEST_F (NoteMatrixTest, MutingOrRemovingEndsSoundingNotes)
{
    for (const bool remove : {false, true})
    {
        SCOPED_TRACE (remove);
        loadNotes ({60, 62});
        // One minute is far longer than the test, so a note-off can only come from the muting or
        // the removal.
        node.setProperty (InstrumentIds::NoteLengthInMs, 60000, nullptr);
        const auto before = reader.size();
        feed ("Pitch", 0.9f);
        ASSERT_TRUE (reader.waitFor (before + 1));

        if (remove)
            Scene::removeNode (node, nullptr);
        else
            node.setProperty (InstrumentIds::Mute, true, nullptr);

        // The note-off comes now, not a minute later.
        ASSERT_TRUE (reader.waitFor (before + 2));
        EXPECT_EQ (sent()[before + 1], off (1, 62));
        // The test clock has not been moved since the note-on, so equal times show that the
        // note-off did not wait for the note's length.
        EXPECT_EQ (reader.get()[before + 1].atMs, midiClock.nowMs());
        // Removal takes the node out of its scene, but the fixture's shared pointer keeps the
        // matrix alive for this question.
        EXPECT_EQ (matrix->getNumSoundingNotes(), 0);
    }
}

TEST_F (NoteMatrixTest, ListenersHearEveryPlayedNoteLaterRegisteredFirst)
{
    std::vector<std::pair<int, int>> log;
    RecordingListener first (log, 1), second (log, 2);
    matrix->addListener (&first);
    matrix->addListener (&second);
    // Registering a listener twice neither doubles its calls nor moves it: the log below has one
    // entry for first, still after second.
    matrix->addListener (&first);
    NoteMatrix::addNote (node, 60);
    NoteMatrix::addNote (node, 70);
    settle();
    EXPECT_TRUE (log.empty()) << "auditions are not played notes";

    feed ("Pitch", 0.9f);
    // Listeners are not called from within feed, so the message loop has to run until both entries
    // are there.
    EXPECT_TRUE (pumpUntil ([&] { return log.size() == 2; }));
    EXPECT_EQ (log, (std::vector<std::pair<int, int>>{{2, 70}, {1, 70}}));

    matrix->removeListener (&second);
    // 0.1 falls in the lower of the two slices, note 60, and only the remaining listener adds an
    // entry.
    feed ("Pitch", 0.1f);
    EXPECT_TRUE (pumpUntil ([&] { return log.size() == 3; }));
    EXPECT_EQ (log.back(), std::make_pair (1, 60));
    matrix->removeListener (&first);
}
