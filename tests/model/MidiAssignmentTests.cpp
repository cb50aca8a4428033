/*
 * Checks how a MidiAssignment is filled, compared and matched. It gets its device name, type,
 * channel and number either from a text of four fields split by semicolons or from a learned MIDI
 * message. A refused text or message clears only the validity and keeps the fields, so several
 * tests load known values first and look for them afterwards. Matching and isAssignable are tested
 * apart, as they differ on a controller value of 0.
 */
#include "model/MidiAssignment.h"

#include <gtest/gtest.h>

namespace
{
// A negative data2 makes a two-byte message, as a program change needs. The low four bits of the
// status hold the channel counted from 0, so 0x83 is a note-off on channel 4.
juce::MidiMessage raw (int status, int data1, int data2 = -1)
{
    if (data2 < 0)
        return juce::MidiMessage (status, data1);

    return juce::MidiMessage (status, data1, data2);
}

struct ParseCase
{
    const char* text;
    bool valid;
    const char* device;
    int type, channel, number;
};

class MidiAssignmentParse : public ::testing::TestWithParam<ParseCase>
{
};
} // namespace

TEST_P (MidiAssignmentParse, ReadsTheFourFieldsOrNothing)
{
    const auto& c = GetParam();
    MidiAssignment assignment;
    // Loads values that differ from the defaults, so a refused text that keeps the fields can be
    // told from one that resets them.
    assignment.fromString ("Before;2;3;4");
    assignment.fromString (juce::String::fromUTF8 (c.text));

    EXPECT_EQ (assignment.isValid(), c.valid) << c.text;
    EXPECT_EQ (assignment.getDeviceName(), juce::String (c.device));
    EXPECT_EQ (assignment.getType(), c.type);
    EXPECT_EQ (assignment.getChannel(), c.channel);
    EXPECT_EQ (assignment.getNumber(), c.number);
}

// A text needs exactly four fields, though the device name may be empty. Numbers are read as far
// as their leading digits go: 12abc gives 12 and one gives 0, and both texts stay valid.
INSTANTIATE_TEST_SUITE_P (Texts, MidiAssignmentParse,
                          ::testing::Values (ParseCase{"Keys;2;16;7", true, "Keys", 2, 16, 7},
                                             // Invalid texts leave the other fields as they were.
                                             ParseCase{"", false, "Before", 2, 3, 4},
                                             ParseCase{"Keys;1;1", false, "Before", 2, 3, 4},
                                             ParseCase{"Keys;1;1;60;x", false, "Before", 2, 3, 4},
                                             ParseCase{";1;1;60", true, "", 1, 1, 60},
                                             ParseCase{"Keys;one;1;60", true, "Keys", 0, 1, 60},
                                             ParseCase{"Keys;12abc;1;60", true, "Keys", 12, 1, 60}));

TEST (MidiAssignment, TextFormRoundTrips)
{
    MidiAssignment assignment;
    assignment.fromString ("Keys;2;16;7");
    EXPECT_EQ (assignment.toString(), "Keys;2;16;7");
    EXPECT_EQ (assignment.getTypeName(), "CC");

    MidiAssignment fresh;
    EXPECT_FALSE (fresh.isValid());
    EXPECT_EQ (fresh.toString(), ";0;0;0");
    EXPECT_EQ (fresh.getTypeName(), "Undefined");
}

TEST (MidiAssignment, LearnsNotesControllersAndProgramChanges)
{
    MidiAssignment assignment;
    // Even a note-off with velocity 0 is learned as a note: learning does not apply the value test
    // that matching does.
    assignment.setFromMidiMessage ("Pads", raw (0x83, 64, 0));
    EXPECT_TRUE (assignment.isValid());
    EXPECT_EQ (assignment.getType(), 1);
    EXPECT_EQ (assignment.getChannel(), 4);
    EXPECT_EQ (assignment.getNumber(), 64);
    EXPECT_EQ (assignment.getTypeName(), "NOTE");

    assignment.setFromMidiMessage ("Pads", raw (0xcf, 5));
    EXPECT_EQ (assignment.toString(), "Pads;3;16;5");

    // The refused pitch wheel message clears the validity but leaves type 3 from the program
    // change before it.
    assignment.setFromMidiMessage ("Pads", juce::MidiMessage::pitchWheel (1, 100));
    EXPECT_FALSE (assignment.isValid());
    EXPECT_EQ (assignment.getType(), 3);
}

TEST (MidiAssignment, MatchesOnlyTheSameDeviceChannelAndNumberWithAValue)
{
    MidiAssignment noteOn;
    noteOn.fromString ("Keys;1;1;60");

    EXPECT_TRUE (noteOn.matches ("Keys", raw (0x90, 60, 100)));
    // In MIDI a note-on with velocity 0 means note-off, so it must not match.
    EXPECT_FALSE (noteOn.matches ("Keys", raw (0x90, 60, 0)));
    EXPECT_FALSE (noteOn.matches ("Keys", raw (0x91, 60, 100)));
    EXPECT_FALSE (noteOn.matches ("Keys", raw (0x80, 60, 100)));
    EXPECT_FALSE (noteOn.matches ("Keys 2", raw (0x90, 60, 100)));
    EXPECT_FALSE (noteOn.matches ("Keys", raw (0x90, 61, 100)));

    MidiAssignment controller;
    controller.fromString ("Keys;2;1;7");

    for (int value = 1; value < 128; ++value)
        EXPECT_TRUE (controller.matches ("Keys", raw (0xb0, 7, value)));

    EXPECT_FALSE (controller.matches ("Keys", raw (0xb0, 7, 0)));
    // The value 0 that did not match just above still counts as assignable.
    EXPECT_TRUE (MidiAssignment::isAssignable (raw (0xb0, 7, 0)));

    MidiAssignment program;
    program.fromString ("Keys;3;2;9");
    EXPECT_TRUE (program.matches ("Keys", raw (0xc1, 9)));
    EXPECT_FALSE (program.matches ("Keys", raw (0xc1, 8)));

    // Type 0, which an unreadable type also parses to, does not match although device, channel and
    // number agree.
    MidiAssignment undefinedType;
    undefinedType.fromString ("Keys;0;1;60");
    EXPECT_FALSE (undefinedType.matches ("Keys", raw (0x90, 60, 100)));
}

TEST (MidiAssignment, AssignableMessages)
{
    EXPECT_TRUE (MidiAssignment::isAssignable (raw (0x90, 60, 1)));
    EXPECT_FALSE (MidiAssignment::isAssignable (raw (0x90, 60, 0)));
    EXPECT_FALSE (MidiAssignment::isAssignable (raw (0x80, 60, 64)));
    EXPECT_TRUE (MidiAssignment::isAssignable (raw (0xc3, 1)));
    EXPECT_FALSE (MidiAssignment::isAssignable (juce::MidiMessage::pitchWheel (1, 100)));
    EXPECT_FALSE (MidiAssignment::isAssignable (juce::MidiMessage::aftertouchChange (1, 60, 10)));
    EXPECT_FALSE (MidiAssignment::isAssignable (juce::MidiMessage::midiClock()));
}

TEST (MidiAssignment, EqualityIgnoresValidity)
{
    MidiAssignment a, b;
    a.fromString ("Keys;1;1;60");
    b.setFromMidiMessage ("Keys", raw (0x90, 60, 99));
    EXPECT_TRUE (a == b);

    // Three fields make b invalid but leave its values, so it still equals a.
    b.fromString ("Keys;1;1");
    EXPECT_TRUE (a == b);

    b.fromString ("Keys;1;2;60");
    EXPECT_FALSE (a == b);
}
