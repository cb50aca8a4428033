/*
 * Builds MIDI outputs on ValueTree nodes and checks what they send and what they write back.
 * sendValue() turns a float into a message of the node's type, the program-wide manager passes it
 * to the virtual port, and a reader on the other side records the bytes with the manual clock's
 * time. The fixture creates that port before a test sends and deletes the manager afterwards, so
 * ports and queued messages do not carry over. Further tests cover the channel and controller
 * number a new output picks from its arrangement, and the texts and number list, which need no
 * port.
 */
#include "MidiTestSupport.h"
#include "core/ModelIds.h"
#include "outputs/MidiOutputDevice.h"
#include "outputs/MidiOutputManager.h"
#include "outputs/OutputIds.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using zarvin::test::deliverQueued;
using zarvin::test::ManualClock;
using zarvin::test::PortReader;
using Bytes = std::vector<uint8_t>;

namespace
{
class MidiOutputDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MidiOutputManager::getInstance()->createVirtualPort (clock);
        // The default channel is static and changes when a live output's channel is edited, so it
        // is reset here. Otherwise the result of one test could decide the channel that new
        // outputs get in the next.
        MidiOutputDevice::setDefaultChannel (1);
    }

    // Runs before the fixture's members are destroyed, so the port is gone before the clock it
    // works with.
    void TearDown() override { MidiOutputManager::deleteInstance(); }

    // Channels count from 1 here, while the status byte counts from 0: channel 3 with type 3 gives
    // 0xB2.
    static juce::ValueTree midiNode (int type, int channel, int number)
    {
        juce::ValueTree node (OutputIds::MIDIOUTPUT);
        node.setProperty (OutputIds::MessageType, type, nullptr)
            .setProperty (OutputIds::Channel, channel, nullptr)
            .setProperty (OutputIds::MIDINumber, number, nullptr);
        return node;
    }

    // The reader keeps a reference to the clock and reads it for each message, so the clock must
    // be declared first.
    ManualClock clock;
    PortReader reader{clock};
};

/** An arrangement of one scene whose mapping outputs hold the given MIDI output nodes. */
juce::ValueTree arrangementWith (std::initializer_list<juce::ValueTree> midiOutputs)
{
    // The nesting is arrangement, scene, output list, mapping output, MIDI output. A new output
    // finds the numbers already in use through this structure.
    juce::ValueTree arrangement (ModelIds::ARRANGEMENT), scene (ModelIds::SCENE), list (ModelIds::MAPPINGOUTPUTLIST);
    arrangement.appendChild (scene, nullptr);
    scene.appendChild (list, nullptr);

    for (auto node : midiOutputs)
    {
        juce::ValueTree mappingOutput (ModelIds::MAPPINGOUTPUT);
        mappingOutput.appendChild (node, nullptr);
        list.appendChild (mappingOutput, nullptr);
    }

    return arrangement;
}

// Adds a MIDI output node without properties, as a new output has before its device is built. The
// arrangement needs a first scene with an output list, as arrangementWith() makes it. The returned
// handle shares its data with the node in the tree, so properties set on it show up there.
juce::ValueTree addMidiOutputTo (juce::ValueTree arrangement)
{
    juce::ValueTree mappingOutput (ModelIds::MAPPINGOUTPUT), node (OutputIds::MIDIOUTPUT);
    mappingOutput.appendChild (node, nullptr);
    arrangement.getChild (0).getChildWithName (ModelIds::MAPPINGOUTPUTLIST).appendChild (mappingOutput, nullptr);
    return node;
}
} // namespace

TEST_F (MidiOutputDeviceTest, ValuesBecomeTheBytesOfTheirMessageType)
{
    struct Case
    {
        int type, channel, number;
        float value;
        Bytes expected;
    };

    // Types 0 and 1 are note on and off, 3 a controller, 4 pitch bend and 5 a program change.
    // Values are rounded and then limited: 127.6 becomes 127 and NaN becomes 0. Pitch bend is
    // split into two 7-bit halves, low one first: 129 is 1 * 128 + 1, so 0x01 0x01, and 20000 is
    // limited to 16383, so 0x7F 0x7F. A note-off ignores its value and sends velocity 0.
    const Case cases[] = {
        {3, 3, 74, 63.5f, {0xB2, 0x4A, 0x40}}, // rounds to 64
        {3, 3, 74, 127.6f, {0xB2, 0x4A, 0x7F}},
        {3, 3, 74, -3.0f, {0xB2, 0x4A, 0x00}},
        {3, 1, 1, 0.5f, {0xB0, 1, 0}}, // halves go to the even neighbour
        {3, 1, 1, 1.5f, {0xB0, 1, 2}},
        {3, 1, 1, 126.5f, {0xB0, 1, 126}},
        {3, 1, 1, std::numeric_limits<float>::quiet_NaN(), {0xB0, 1, 0}},
        {3, 1, 1, std::numeric_limits<float>::infinity(), {0xB0, 1, 127}},
        {4, 1, 0, 8192.0f, {0xE0, 0x00, 0x40}},
        {4, 1, 0, 20000.0f, {0xE0, 0x7F, 0x7F}},
        {4, 1, 0, 129.0f, {0xE0, 0x01, 0x01}},
        {3, 0, 7, 10.0f, {0xB0, 7, 10}},  // channel 0 acts as 1
        {3, 17, 7, 10.0f, {0xBF, 7, 10}}, // channel 17 acts as 16
        {3, -4, 7, 10.0f, {0xB0, 7, 10}},
        {0, 1, 60, 0.0f, {0x90, 0x3C, 0x00}},
        {0, 2, 128, 100.0f, {0x91, 0x00, 0x64}}, // numbers are masked, not limited
        {1, 1, 60, 99.0f, {0x80, 0x3C, 0x00}},
        {5, 10, 0, 5.2f, {0xC9, 0x05}},
        {5, 1, 0, 300.0f, {0xC0, 0x7F}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + juce::String (c.channel) + " " + juce::String (c.value));
        // The reader collects the messages of all cases, so each case waits for one more than
        // there were before its send.
        const auto before = reader.size();
        MidiOutputDevice output (midiNode (c.type, c.channel, c.number));
        output.sendValue (c.value);
        ASSERT_TRUE (reader.waitFor (before + 1));
        EXPECT_EQ (reader.bytes().back(), c.expected);
    }
}

TEST_F (MidiOutputDeviceTest, UnknownTypesSendNothing)
{
    MidiOutputDevice unknown (midiNode (9, 1, 1));
    unknown.sendValue (50.0f);
    // The marker goes through the same port after the unknown type. Once it has arrived as the
    // first message, nothing was sent ahead of it, and the short pump afterwards would let a
    // straggler show.
    MidiOutputDevice marker (midiNode (3, 1, 1));
    marker.sendValue (1.0f);
    ASSERT_TRUE (reader.waitFor (1));
    zarvin::test::pumpFor (20);
    EXPECT_EQ (reader.bytes(), (std::vector<Bytes>{{0xB0, 1, 1}}));
}

TEST_F (MidiOutputDeviceTest, NoteWithLengthEndsTheNoteAfterItsLength)
{
    auto node = midiNode (2, 2, 62);
    node.setProperty (OutputIds::NoteLength, 250, nullptr);
    MidiOutputDevice output (node);

    const auto start = clock.nowMs();
    output.sendValue (300.0f);
    // The clock stands still until this call moves it to the note-off's due time, which is why the
    // times below can be compared exactly instead of with a tolerance.
    ASSERT_TRUE (deliverQueued (clock, *MidiOutputManager::getInstance()->getVirtualPort(), reader, 2));

    const auto received = reader.get();
    // The value 300 is limited to velocity 127. Channel 2 gives the status bytes 0x91 and 0x81.
    EXPECT_EQ (received[0].bytes, (Bytes{0x91, 62, 127}));
    EXPECT_EQ (received[0].atMs, start);
    EXPECT_EQ (received[1].bytes, (Bytes{0x81, 62, 0}));
    EXPECT_EQ (received[1].atMs, start + 250);
}

TEST_F (MidiOutputDeviceTest, SettingsFollowTheNode)
{
    auto node = midiNode (3, 1, 20);
    MidiOutputDevice output (node);
    // A node without a port property uses the virtual port, whose index is -100.
    EXPECT_EQ (output.getPortIndex(), -100);

    // These edits are made after the output was built, and the next send must already use them:
    // 0xB3 is a controller on channel 4.
    node.setProperty (OutputIds::MIDINumber, 21, nullptr);
    node.setProperty (OutputIds::Channel, 4, nullptr);
    output.sendValue (5.0f);
    ASSERT_TRUE (reader.waitFor (1));
    EXPECT_EQ (reader.bytes().back(), (Bytes{0xB3, 21, 5}));
    EXPECT_EQ (MidiOutputDevice::getDefaultChannel(), 4) << "a channel edit sets the next output's channel";

    node.setProperty (OutputIds::MidiOutputPort, "Some Synth", nullptr);
    EXPECT_EQ (output.getPortIndex(), MidiOutputManager::getInstance()->getPortIndex ("Some Synth"));
    output.sendValue (6.0f); // to an unavailable device port: dropped
    node.setProperty (OutputIds::MidiOutputPort, "Zarvin", nullptr);
    output.sendValue (7.0f);
    // Two messages in total, the second with value 7, show that the 6 never reached the virtual
    // port.
    ASSERT_TRUE (reader.waitFor (2));
    EXPECT_EQ (reader.bytes().back(), (Bytes{0xB3, 21, 7}));
}

TEST_F (MidiOutputDeviceTest, ANewOutputTakesTheFirstFreeControllerOfItsChannel)
{
    auto arrangement =
        arrangementWith ({midiNode (3, 1, 20), midiNode (3, 1, 21), midiNode (3, 2, 22), midiNode (0, 1, 23)});
    auto node = addMidiOutputTo (arrangement);
    MidiOutputDevice output (node);
    // On channel 1 the controllers 20 and 21 are taken. The 22 belongs to channel 2 and the 23 to
    // a note, so neither blocks its number and 22 is the first free one.
    EXPECT_EQ ((int) node.getProperty (OutputIds::MIDINumber), 22);
    EXPECT_EQ ((int) node.getProperty (OutputIds::Channel), 1);
    EXPECT_EQ ((int) node.getProperty (OutputIds::MessageType), 3);

    // Stored outputs keep their numbers.
    auto stored = addMidiOutputTo (arrangement);
    // A number already in the node marks the output as stored, so building the device must not
    // choose another.
    stored.setProperty (OutputIds::MIDINumber, 99, nullptr);
    MidiOutputDevice storedOutput (stored);
    EXPECT_EQ ((int) stored.getProperty (OutputIds::MIDINumber), 99);

    // A channel set on a live output is where the next new output starts.
    node.setProperty (OutputIds::Channel, 5, nullptr);
    auto next = addMidiOutputTo (arrangement);
    MidiOutputDevice nextOutput (next);
    EXPECT_EQ ((int) next.getProperty (OutputIds::Channel), 5);
    // The edited output moved to channel 5 but holds number 22, so 20, the first in the list, is
    // free there.
    EXPECT_EQ ((int) next.getProperty (OutputIds::MIDINumber), 20);

    // This node has no parent and so no neighbours to compare with; it gets the first number of
    // the list.
    MidiOutputDevice loose ((juce::ValueTree (OutputIds::MIDIOUTPUT)));
    EXPECT_EQ ((int) loose.getTree().getProperty (OutputIds::MIDINumber), 20);
}

TEST_F (MidiOutputDeviceTest, EveryControllerTakenFallsBackToTheFirst)
{
    auto arrangement = arrangementWith ({});

    // Plain nodes are enough to occupy the numbers; no device is built for them.
    for (const auto number : MidiControllerNumbers::getList())
        addMidiOutputTo (arrangement)
            .setProperty (OutputIds::MessageType, 3, nullptr)
            .setProperty (OutputIds::Channel, 1, nullptr)
            .setProperty (OutputIds::MIDINumber, number, nullptr);

    auto node = addMidiOutputTo (arrangement);
    MidiOutputDevice output (node);
    // With no number free, the new output shares 20 with an existing one instead of being left
    // without a number.
    EXPECT_EQ ((int) node.getProperty (OutputIds::MIDINumber), 20);
}

TEST (MidiOutputDeviceTexts, NamesDescriptionsAndControllerList)
{
    EXPECT_EQ (MidiOutputDevice::getMessageTypeName (2), "Note with Length");
    EXPECT_EQ (MidiOutputDevice::getMessageTypeName (6), "Midi Type Name Error");

    struct Case
    {
        int type;
        const char* text;
    };

    // Pitch bend and program change show no number, since their messages carry none. Type 7 shows
    // neither channel nor number.
    for (const auto c : {Case{0, "ON 2/61"}, Case{1, "OFF 2/61"}, Case{2, "NL 2/61"}, Case{3, "CC 2/61"},
                         Case{4, "PB 2"}, Case{5, "PC 2"}, Case{7, "FIX"}})
    {
        juce::ValueTree node (OutputIds::MIDIOUTPUT);
        node.setProperty (OutputIds::MessageType, c.type, nullptr)
            .setProperty (OutputIds::Channel, 2, nullptr)
            .setProperty (OutputIds::MIDINumber, 61, nullptr);
        EXPECT_EQ (MidiOutputDevice::getDescription (node), c.text);
    }

    // A node whose properties are not written yet is described as what it would send.
    EXPECT_EQ (MidiOutputDevice::getDescription (juce::ValueTree (OutputIds::MIDIOUTPUT)), "CC 1/60");

    const auto& list = MidiControllerNumbers::getList();
    // The order counts as well as the content, because a new output takes the first free entry. It
    // is not ascending: 85 stands at index 12 and 3 at index 35.
    EXPECT_EQ (list.size(), 126);
    EXPECT_EQ (list.getFirst(), 20);
    EXPECT_EQ (list[12], 85);
    EXPECT_EQ (list[35], 3);
    EXPECT_EQ (list[39], 2);
    EXPECT_EQ (list.getLast(), 127);

    // Together with the next list this checks both sides of each boundary, such as 11 and 12 or 31
    // and 32. Reserved numbers can still be in the list above: 127 is its last entry.
    for (const auto n : {-1, 0, 11, 32, 64, 69, 96, 101, 120, 127})
        EXPECT_TRUE (MidiControllerNumbers::isReserved (n)) << n;

    for (const auto n : {12, 20, 31, 63, 70, 95, 102, 119})
        EXPECT_FALSE (MidiControllerNumbers::isReserved (n)) << n;
}
