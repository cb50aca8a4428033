/*
 * Drives a NoteMatrixLegacy with two simulated inputs and checks the cell it picks, the note of
 * that cell and the MIDI bytes that come out. A usable value is scaled to a row or a column, the
 * cell becomes a scale degree around note 60, and a change of cell sends a note-on with a timed
 * note-off. The getters can be read right after a feed, but the bytes arrive through the reader,
 * so the tests wait for a number of messages before comparing. Settings written to the node reach
 * the running instrument.
 */
#include "InstrumentTestFixture.h"

using namespace zarvin::test;

namespace
{
/** A legacy note matrix with default settings: Pitch picks the row, Roll the
    column; the qualifier list has no inputs unless a test adds one. */
struct LegacyTest : InstrumentTest
{
    LegacyTest()
    {
        // The child lookups below read node, which is handed to this call by address, so the call
        // has to come first.
        matrix = makeInstrument<NoteMatrixLegacy> (InstrumentIds::NOTEMATRIXLEGACY, &node);
        listenTo (combinationOf (node.getChildWithName (InstrumentIds::ROWINPUT)), "Pitch", InputType::movement);
        listenTo (combinationOf (node.getChildWithName (InstrumentIds::COLUMNINPUT)), "Roll", InputType::movement);
    }

    ~LegacyTest() override { matrix.reset(); }

    /** The vertical value that puts the row position at the given number of rows (9 rows). */
    static float rows (float position) { return position / 8.0f; }

    juce::ValueTree node;
    std::shared_ptr<NoteMatrixLegacy> matrix;
};
} // namespace

TEST_F (LegacyTest, RowsAndColumnsWalkTheScale)
{
    ASSERT_NE (matrix, nullptr);
    EXPECT_TRUE (matrix->isReady());
    // This instrument always plays on the virtual port.
    node.setProperty (InstrumentIds::MidiOutputPort, "Other Synth", nullptr);

    struct Step
    {
        const char* input;
        float value;
        int row, column, note;
    };

    // With 9 rows the row is the value times 8, and row 4 holds the tonic, 60. Row 8 is degree 4,
    // so 67; row 0 is degree -4, so 53. Roll at 1.0 gives column 2, and at 4 degrees per column
    // that is degree 8: an octave and one step up, 74.
    const Step steps[] = {
        {"Pitch", 0.5f, 4, 0, 60}, {"Pitch", 1.0f, 8, 0, 67}, {"Pitch", 0.0f, 0, 0, 53},
        {"Pitch", 0.5f, 4, 0, 60}, {"Roll", 1.0f, 4, 2, 74},
    };

    std::vector<int> expected;

    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.input) + " " + juce::String (s.value));
        feed (s.input, s.value);
        EXPECT_EQ (matrix->getCurrentRow(), s.row);
        EXPECT_EQ (matrix->getCurrentColumn(), s.column);
        EXPECT_EQ (matrix->getCurrentNote(), s.note);
        expected.push_back (s.note);
    }

    // Note-ons after the first wait behind queued note-offs: the port's thread writes them.
    ASSERT_TRUE (reader.waitFor (expected.size()));
    settle();
    EXPECT_EQ (notesPlayed(), expected);
    // The node's copy of the cell may trail the getters, so the column is polled instead of read
    // once.
    EXPECT_TRUE (pumpUntil ([&] { return (int) node.getProperty (InstrumentIds::CurrentColumn) == 2; }));
    EXPECT_EQ ((int) node.getProperty (InstrumentIds::CurrentRow), 4);
}

TEST_F (LegacyTest, EachCellChangePlaysOneNoteOfItsLength)
{
    const auto start = midiClock.nowMs();
    feed ("Pitch", 0.5f);
    feed ("Pitch", 0.55f); // inside the cell: nothing
    ASSERT_TRUE (deliver (2));
    settle();

    // 0.55 times 8 is 4.4, still row 4, so both feeds together leave one note-on and its note-off
    // 300 ms later.
    EXPECT_EQ (sentSince (start), (std::vector<std::pair<Bytes, int64_t>>{{on (1, 60, 100), 0}, {off (1, 60), 300}}));
}

TEST_F (LegacyTest, ACellIsLeftDownwardOnlyPastTheHysteresis)
{
    feed ("Pitch", rows (4.0f));

    struct Case
    {
        float position;
        int row;
    };

    // From row 4, 3.95 is too close below the edge to leave the cell, while 3.9 drops to row 3.
    // Going up has no such margin: 4.01 is row 4 again and 5.0 is row 5 at once.
    for (const auto c : {Case{3.95f, 4}, Case{3.9f, 3}, Case{4.01f, 4}, Case{4.9f, 4}, Case{5.0f, 5}})
    {
        feed ("Pitch", rows (c.position));
        EXPECT_EQ (matrix->getCurrentRow(), c.row) << c.position;
    }

    // Four notes for six feeds: 3.95 and 4.9 stay in row 4 and play nothing.
    ASSERT_TRUE (reader.waitFor (4));
    settle();
    EXPECT_EQ (notesPlayed(), (std::vector<int>{60, 59, 60, 62}));
}

TEST_F (LegacyTest, TheQualifierGatesMovesAndItsTriggerReplaysTheCell)
{
    listenTo (combinationOf (node.getChildWithName (InstrumentIds::QUALIFIERLIST)), "ButtonA", InputType::qualifier);

    feed ("Pitch", 1.0f);
    EXPECT_EQ (matrix->getCurrentRow(), 0) << "qualifier off: the cell stays";

    press ("ButtonA", true);
    // The value has to be fed again: the press replays row 0 (53), not the row that the blocked
    // 1.0 pointed to.
    feed ("Pitch", 1.0f);
    EXPECT_EQ (matrix->getCurrentRow(), 8);
    ASSERT_TRUE (reader.waitFor (2));
    settle();
    EXPECT_EQ (notesPlayed(), (std::vector<int>{53, 67})) << "the trigger replays the cell, then the move plays";
}

TEST_F (LegacyTest, ScalesAndColumnIntervals)
{
    struct Case
    {
        int mode, interval;
        float horizontal;
        int note;
    };

    // Row 4 (the tonic row) and column 1: degree = the interval.
    const Case cases[] = {{1, 7, 0.5f, 72}, {0, 4, 0.5f, 67}, {7, 4, 0.5f, 64}, {8, 2, 0.5f, 79}, {12, 4, 0.5f, 60}};
    feed ("Pitch", 0.5f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        // From the second case on the column is already 1, so a new expected note comes from the
        // changed mode and interval, not from a new cell. In mode 7, for example, degree 4 is 4
        // semitones above 60.
        node.setProperty (InstrumentIds::Mode, c.mode, nullptr);
        node.setProperty (InstrumentIds::ColumnInterval, c.interval, nullptr);
        feed ("Roll", c.horizontal);
        EXPECT_EQ (matrix->getCurrentColumn(), 1);
        EXPECT_EQ (matrix->getCurrentNote(), c.note);
    }

    // The % operator of C++ would give -4 here. A scale step has to be 0 to 6: row 0 is degree -4,
    // which is step 3 one octave down, 53.
    EXPECT_EQ (NoteMatrixLegacy::positiveModulo (-4, 7), 3);
    EXPECT_EQ (NoteMatrixLegacy::positiveModulo (14, 7), 0);
}

TEST_F (LegacyTest, InvertedColumnsStepDownward)
{
    node.setProperty (InstrumentIds::InvertColumn, 1, nullptr);
    feed ("Pitch", 0.5f);
    feed ("Roll", 1.0f);
    // Full Roll counts down to -2 instead of up to 2, and -2 times 4 degrees is -8.
    EXPECT_EQ (matrix->getCurrentColumn(), -2);
    EXPECT_EQ (matrix->getCurrentNote(), 47); // degree -8: scale step 6 two octaves down

    // The same value again leaves the cell alone.
    ASSERT_TRUE (reader.waitFor (2));
    // Both notes must have arrived before this count, or a late one would look like a replay.
    const auto before = reader.size();
    feed ("Roll", 1.0f);
    settle();
    EXPECT_EQ (reader.size(), before);
}

TEST_F (LegacyTest, BoundsCanBeCapturedFromTheLastValue)
{
    feed ("Pitch", 0.2f);
    // This notifies listeners without storing a value, so the property works as a command: take
    // the last vertical value as the minimum.
    node.sendPropertyChangeMessage (InstrumentIds::SetVerticalInputMin);
    EXPECT_NEAR ((double) node.getProperty (InstrumentIds::VerticalInputMin), 0.2, 1.0e-6);

    feed ("Roll", 0.7f);
    node.sendPropertyChangeMessage (InstrumentIds::SetHorizontalInputMax);
    EXPECT_NEAR ((double) node.getProperty (InstrumentIds::HorizontalInputMax), 0.7, 1.0e-6);

    // Vertical range now 0.8: 0.6 is half way, row 4.
    feed ("Pitch", 0.6f);
    EXPECT_EQ (matrix->getCurrentRow(), 4);
}

TEST_F (LegacyTest, UnusableValuesAndZeroWidthRangesPlayNothing)
{
    feed ("Pitch", 0.5f);
    ASSERT_TRUE (reader.waitFor (1));
    const auto before = reader.size();

    for (const float value : {-0.3f, NAN, -1.0e30f})
    {
        feed ("Pitch", value);
        feed ("Roll", value);
    }

    // A zero-width range gives no position at all, not an undefined cell.
    node.setProperty (InstrumentIds::VerticalInputMin, 0.4, nullptr);
    node.setProperty (InstrumentIds::VerticalInputMax, 0.4, nullptr);
    // With minimum and maximum both 0.4, scaling would divide by zero. Neither a value outside the
    // range nor one exactly on it may move the cell.
    feed ("Pitch", 0.9f);
    feed ("Pitch", 0.4f);

    settle();
    EXPECT_EQ (reader.size(), before);
    EXPECT_EQ (matrix->getCurrentRow(), 4);
    EXPECT_EQ (matrix->getCurrentColumn(), 0);

    // Huge settings stay within the note range.
    node.setProperty (InstrumentIds::VerticalInputMin, 0.0, nullptr);
    node.setProperty (InstrumentIds::NumRows, 2000000000, nullptr);
    // The maximum is still 0.4, so the range has a width again and 1.0 lies beyond its top.
    feed ("Pitch", 1.0f);
    EXPECT_EQ (matrix->getCurrentNote(), 127);
}

TEST_F (LegacyTest, MutingEndsTheSoundingNote)
{
    // A minute-long note cannot end by itself during the test, so the note-off below must come
    // from muting.
    node.setProperty (InstrumentIds::NoteLengthInMs, 60000, nullptr);
    feed ("Pitch", 0.5f);
    ASSERT_TRUE (reader.waitFor (1));
    node.setProperty (InstrumentIds::Mute, true, nullptr);
    ASSERT_TRUE (reader.waitFor (2));
    EXPECT_EQ (sent()[1], off (1, 60));

    feed ("Pitch", 1.0f);
    settle();
    EXPECT_EQ (reader.size(), 2u);
}
