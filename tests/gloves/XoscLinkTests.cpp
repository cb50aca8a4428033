/*
 * Runs an Xosc link against fake boards bound to loopback addresses, from the search for a board
 * to the messages exchanged with it. setPorts starts the search; the /ping reply decides whether
 * the link connects, and from then on the board's input messages reach the listener and the link's
 * output calls reach the board. A recorder stores what the listener is told, partly under a lock,
 * and the tests pump the message loop until one of its counters moves before they read the values.
 * Where nothing should happen, they pump for a fixed time instead and then check that nothing did.
 */
#include "FakeXoscBoard.h"
#include "gloves/Xosc.h"
#include "platform/NetworkAdapterSource.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace zarvin::test;

namespace
{
// Keeps the last values of each kind and counts the notices. The input callbacks take the lock or
// write atomics, so they may run on another thread than the test; the search callbacks write plain
// fields and must stay on the message thread.
struct LinkRecorder : Xosc::Listener
{
    void analogueInputsReceived (Xosc*, const float values[16]) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        analogue.assign (values, values + 16);
        // Raised after the values are stored and still under the lock, so a test that sees the new
        // count and then calls read() gets this message's values, not the ones before.
        ++analogueCount;
    }

    void digitalInputsReceived (Xosc*, const bool states[16], int numStates) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // All sixteen states are kept whatever numStates says, so a test can also check the ones
        // past the count.
        digital.assign (states, states + 16);
        digitalCount = numStates;
        ++digitalMessages;
    }

    void imuReceived (Xosc*, const float values[9]) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        imu.assign (values, values + 9);
    }

    void serialBytesReceived (Xosc*, int channel, const uint8_t* bytes, size_t numBytes) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        serialChannel = channel;
        // One entry for each notice, so the number of blobs let through can be checked as well as
        // their bytes.
        serial.emplace_back (bytes, bytes + numBytes);
    }

    void boardAddressFound (Xosc*, const juce::String& host) override
    {
        foundHost = host;
        ++found;
    }

    void batteryReceived (Xosc*, float voltage) override
    {
        // Stored before the count is raised: a test waiting on batteryCount then finds the voltage
        // that belongs to it.
        battery = voltage;
        ++batteryCount;
    }

    void connectionAttemptFailed (Xosc*) override { ++failed; }

    // Gives a copy made under the lock, so the caller can look through it while further messages
    // arrive. The mutex is not recursive, so this must not be called with the lock already held.
    template <typename T>
    T read (const T& field)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return field;
    }

    std::mutex mutex;
    std::vector<float> analogue, imu;
    std::vector<bool> digital;
    std::vector<std::vector<uint8_t>> serial;
    int serialChannel = 0;
    // Starts at -1 because 0 is a real result: a message without any states reports a count of 0.
    int digitalCount = -1;
    std::atomic<int> analogueCount{0}, digitalMessages{0}, batteryCount{0};
    // Starts below zero so that a battery message read as 0 can be told from no message at all.
    std::atomic<float> battery{-1.0f};
    juce::String foundHost; // message thread
    int found = 0;          // message thread
    int failed = 0;         // message thread
};

/** A board on 127.0.0.1 answering the search, and a link that found it. */
struct ConnectedLink : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (board.isBound());
        // The automatic answer and the listener must both be in place before setPorts, which sends
        // the ping; otherwise the search could end unanswered or its result go unrecorded.
        board.answerPings (appPort, "127.0.0.1");
        link.addListener (&recorder);
        link.setPorts (board.getPort(), appPort);
        // A fatal failure here ends SetUp and keeps the test body from running, so each test of
        // this fixture can rely on a connected link.
        ASSERT_TRUE (pumpUntil ([this] { return recorder.found == 1; }));
        ASSERT_TRUE (link.isConnected());
    }

    // Port 0 lets the system pick a free port; getPort() then gives the one to search on.
    FakeXoscBoard board{0};
    int appPort = findFreePort();
    Xosc link;
    LinkRecorder recorder;
};
} // namespace

TEST_F (ConnectedLink, SearchFindsTheBoardAndConnectsToItsAddress)
{
    EXPECT_EQ (recorder.foundHost, "127.0.0.1");
    EXPECT_EQ (link.getHost(), "127.0.0.1");
    // One ping is expected, which also shows that the search does not go on asking after the
    // answer.
    EXPECT_EQ (board.receivedAt ("/ping").size(), 1u);
    EXPECT_TRUE (board.receivedAt ("/ping")[0].message.arguments.empty());
    EXPECT_EQ (recorder.failed, 0);
}

TEST_F (ConnectedLink, AnalogueValuesAreFloatsPaddedWithZerosAndCutAtSixteen)
{
    // One count below sixteen and one above. With 8 values, index 7 holds 7.5 and index 8 holds 0;
    // with 20, index 15 holds 15.5 and the last four values are dropped.
    for (int count : {8, 20})
    {
        std::vector<float> values;
        for (int i = 0; i < count; ++i)
            values.push_back (0.5f + (float) i);

        // Taken before sending: read afterwards, it could already include the new message and the
        // wait would never end well.
        const int before = recorder.analogueCount;
        board.sendAnalogue (values, appPort);
        ASSERT_TRUE (pumpUntil ([&] { return recorder.analogueCount > before; }));

        const auto got = recorder.read (recorder.analogue);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ (got[(size_t) i], i < count ? 0.5f + (float) i : 0.0f) << count << " " << i;
    }

    // A non-float argument reads as 0.
    OscMessage mixed ("/inputs/analogue");
    mixed.addFloat (0.25f);
    // The integer keeps its place in the list: index 1 reads 0, and 0.75 stays at index 2 instead
    // of moving up.
    mixed.addInt (7);
    mixed.addFloat (0.75f);
    const int before = recorder.analogueCount;
    board.send (mixed, appPort);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.analogueCount > before; }));
    const auto got = recorder.read (recorder.analogue);
    EXPECT_FLOAT_EQ (got[0], 0.25f);
    EXPECT_FLOAT_EQ (got[1], 0.0f);
    EXPECT_FLOAT_EQ (got[2], 0.75f);
}

TEST_F (ConnectedLink, DigitalStatesCountOnlyTheLeadingIntArguments)
{
    struct Case
    {
        std::vector<int> states;
        int expectedCount;
    };
    // Twenty states are cut to 16, three are counted as 3, and a message without arguments still
    // gives a notice, with a count of 0.
    const Case cases[] = {{std::vector<int> (16, 1), 16}, {std::vector<int> (20, 0), 16}, {{1, 0, 1}, 3}, {{}, 0}};

    for (const auto& c : cases)
    {
        const int before = recorder.digitalMessages;
        board.sendDigital (c.states, appPort);
        ASSERT_TRUE (pumpUntil ([&] { return recorder.digitalMessages > before; }));
        EXPECT_EQ (recorder.read (recorder.digitalCount), c.expectedCount);
        const auto states = recorder.read (recorder.digital);
        // Holds for the places past the count too: after {1, 0, 1}, indices 3 to 15 must be false
        // and not left over from the case before.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (states[(size_t) i], i < (int) c.states.size() && c.states[(size_t) i] != 0);
    }

    OscMessage withFloat ("/inputs/digital");
    // Counting stops at the float, so the integer behind it is lost as well: the count is 1, not
    // 2, and state 1 is false although the float was 1.0.
    withFloat.addInt (1);
    withFloat.addFloat (1.0f);
    withFloat.addInt (1);
    const int before = recorder.digitalMessages;
    board.send (withFloat, appPort);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.digitalMessages > before; }));
    EXPECT_EQ (recorder.read (recorder.digitalCount), 1);
    EXPECT_FALSE (recorder.read (recorder.digital)[1]);
}

TEST_F (ConnectedLink, SerialBlobsPassOnlyAloneAndBatteryDefaultsToZero)
{
    // Neither this message nor the next may be recorded: the first has a blob with a second
    // argument beside it, the other a single argument that is no blob.
    OscMessage twoArguments ("/inputs/serial/1");
    twoArguments.arguments.emplace_back();
    twoArguments.arguments.back().setBlob ("ab", 2);
    twoArguments.addInt (1);
    board.send (twoArguments, appPort);

    OscMessage intArgument ("/inputs/serial/1");
    intArgument.addInt (5);
    board.send (intArgument, appPort);

    // The zero in the middle shows that the blob is taken by its length and not cut like a C
    // string.
    board.sendSerial ({0x51, 0x00, 0xff}, appPort);
    board.send (OscMessage ("/battery"), appPort);

    // The battery message was sent last, so its arrival is the sign that the serial messages
    // before it have been dealt with. The test relies on them being handled in the order sent.
    ASSERT_TRUE (pumpUntil ([&] { return recorder.batteryCount > 0; }));
    EXPECT_FLOAT_EQ (recorder.battery, 0.0f);

    const auto serial = recorder.read (recorder.serial);
    ASSERT_EQ (serial.size(), 1u);
    EXPECT_EQ (serial[0], (std::vector<uint8_t>{0x51, 0x00, 0xff}));
    EXPECT_EQ (recorder.read (recorder.serialChannel), 1);

    OscMessage battery ("/battery");
    battery.addFloat (3.9f);
    board.send (battery, appPort);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.batteryCount > 1; }));
    EXPECT_FLOAT_EQ (recorder.battery, 3.9f);
}

TEST_F (ConnectedLink, ImuTakesNineFloats)
{
    // Sends 1 to 5 only. The listener still gets nine values: index 4 holds 5 and the places from
    // index 5 on are filled with 0.
    OscMessage imu ("/imu");
    for (int i = 0; i < 5; ++i)
        imu.addFloat ((float) i + 1.0f);
    board.send (imu, appPort);

    // The recorder has no counter for this kind. Its vector is empty until the first notice, so
    // the size serves as the signal.
    ASSERT_TRUE (pumpUntil ([&] { return recorder.read (recorder.imu).size() == 9; }));
    const auto values = recorder.read (recorder.imu);
    EXPECT_FLOAT_EQ (values[4], 5.0f);
    EXPECT_FLOAT_EQ (values[5], 0.0f);
}

TEST_F (ConnectedLink, MessagesFromAnyOtherAddressAreDropped)
{
    FakeXoscBoard intruder (0, "127.0.0.2");
    ASSERT_TRUE (intruder.isBound());

    intruder.sendDigital (std::vector<int> (16, 0), appPort);
    intruder.sendAnalogue ({1.0f}, appPort);
    pumpFor (200);

    // A message from the connected board must still get through. Without this, a link that had
    // stopped receiving altogether would pass the test too.
    board.sendAnalogue ({0.5f}, appPort);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.analogueCount > 0; }));
    pumpFor (100);

    EXPECT_EQ (recorder.analogueCount, 1);
    EXPECT_EQ (recorder.digitalMessages, 0);
    EXPECT_FLOAT_EQ (recorder.read (recorder.analogue)[0], 0.5f);
}

TEST_F (ConnectedLink, LedColourIsAThreeByteBlobOnOutputFive)
{
    // The top byte 0x7f is left out and the other three are sent highest first: 0x10, 0x20, 0x30.
    link.setLedColour (0x7f102030);
    ASSERT_TRUE (pumpUntil ([&] { return !board.receivedAt ("/outputs/rgb/5").empty(); }));

    const auto message = board.receivedAt ("/outputs/rgb/5")[0].message;
    ASSERT_EQ (message.arguments.size(), 1u);
    ASSERT_EQ (message.arguments[0].getType(), 'b');
    EXPECT_EQ (message.arguments[0].getBlob(), (std::vector<char>{0x10, 0x20, 0x30}));
}

TEST_F (ConnectedLink, PulseSendsWidth250ToTheOutput)
{
    // The output number becomes the last part of the address, so 9 goes to /outputs/pulse/width/9.
    link.pulseOutput (9);
    ASSERT_TRUE (pumpUntil ([&] { return !board.receivedAt ("/outputs/pulse/width/9").empty(); }));

    const auto message = board.receivedAt ("/outputs/pulse/width/9")[0].message;
    ASSERT_EQ (message.arguments.size(), 1u);
    EXPECT_EQ (message.arguments[0].getInt(), 250);
}

TEST_F (ConnectedLink, NothingIsSentOnceDisconnected)
{
    link.disconnect();
    // The same two calls reach the board in the tests above, so the silence here comes from
    // disconnect().
    link.setLedColour (0xffffffff);
    link.pulseOutput (8);
    pumpFor (200);
    EXPECT_TRUE (board.receivedAt ("/outputs/rgb/5").empty());
    EXPECT_TRUE (board.receivedAt ("/outputs/pulse/width/8").empty());
}

/** A link and a board on 127.0.0.1 that answers only when told to. */
struct XoscSearch : ::testing::Test
{
    // Only adds the listener. The search starts when a test calls setPorts, which leaves room to
    // set up answers, host or adapters first.
    XoscSearch() { link.addListener (&recorder); }

    FakeXoscBoard board{0};
    int appPort = findFreePort();
    Xosc link;
    LinkRecorder recorder;
};

TEST_F (XoscSearch, TimeOutReportsTheFailedConnectionAndALateReplyIsIgnored)
{
    // No answerPings call was made, so the ping goes unanswered and the search runs into its
    // time-out.
    link.setPorts (board.getPort(), appPort);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.failed == 1; }));
    EXPECT_EQ (recorder.found, 0);
    EXPECT_FALSE (link.isConnected());
    EXPECT_FALSE (link.getLocator().isWaiting());

    // A reply after the time-out changes nothing.
    board.send (OscMessage ("/ping", "127.0.0.1"), appPort);
    pumpFor (300);
    EXPECT_EQ (recorder.found, 0);
    EXPECT_FALSE (link.isConnected());
}

TEST_F (XoscSearch, OnlyTheFirstReplyCounts)
{
    board.answerPings (appPort, "127.0.0.1");
    FakeXoscBoard second (0, "127.0.0.3");

    link.setPorts (board.getPort(), appPort);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.found == 1; }));
    // This reply names its own sender and would be valid during a search; it is ignored because
    // the first answer has already settled the matter.
    second.send (OscMessage ("/ping", "127.0.0.3"), appPort);
    pumpFor (300);

    EXPECT_EQ (recorder.found, 1);
    EXPECT_EQ (link.getHost(), "127.0.0.1");
    EXPECT_EQ (recorder.failed, 0);
    // With the 300 ms above this makes 2.5 seconds since the board was found, so a time-out left
    // running would have shown up as a failure.
    pumpFor (2200); // past the time-out: nothing more
    EXPECT_EQ (recorder.failed, 0);
}

TEST_F (XoscSearch, OwnAddressIsKeptWhenFoundAddressesAreNotTaken)
{
    FakeXoscBoard ownBoard (board.getPort(), "127.0.0.7");
    FakeXoscBoard otherBoard (0, "127.0.0.8");
    ASSERT_TRUE (ownBoard.isBound());
    ASSERT_TRUE (otherBoard.isBound());
    // This and the host must be set before setPorts starts the search that uses them.
    link.setUseFoundAddress (false);
    link.setHost ("127.0.0.7");

    // The ping goes to 127.0.0.1, which the board at 127.0.0.7 does not
    // hear: another board answers, naming its own address.
    link.setPorts (ownBoard.getPort(), appPort);
    pumpFor (100);
    otherBoard.send (OscMessage ("/ping", "127.0.0.8"), appPort);

    ASSERT_TRUE (pumpUntil ([&] { return recorder.found == 1; }));
    EXPECT_EQ (recorder.foundHost, "127.0.0.7");
    EXPECT_TRUE (link.isConnected());

    ownBoard.sendAnalogue ({0.125f}, appPort);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.analogueCount == 1; }));
    link.pulseOutput (8);
    ASSERT_TRUE (pumpUntil ([&] { return !ownBoard.receivedAt ("/outputs/pulse/width/8").empty(); }));
}

// A reply must name the address it came from: anyone could otherwise point the
// link at a host of their choosing. Texts that are not UTF-8 (an overlong NUL
// followed by more bytes) once wrote past the end of a string's memory.
TEST_F (XoscSearch, RepliesThatDoNotNameTheirSenderAreIgnored)
{
    link.setPorts (board.getPort(), appPort);
    pumpFor (100);

    OscMessage withoutAddress ("/ping");
    withoutAddress.addInt (42);
    board.send (withoutAddress, appPort);
    board.send (OscMessage ("/ping"), appPort);
    board.send (OscMessage ("/ping", "127.0.0.33"), appPort);
    // Begins with the sender's true address, so comparing just the start of the text, or the part
    // before the odd bytes, would wrongly accept it.
    board.send (OscMessage ("/ping", std::string ("127.0.0.1\xc0\x80") + std::string (200, 'A')), appPort);
    board.send (OscMessage ("/ping", "\xc0\x80" + std::string (200, 'A')), appPort);

    // Waiting for the failure shows that the bad replies do not end the search either: it goes on
    // until its time-out.
    ASSERT_TRUE (pumpUntil ([&] { return recorder.failed == 1; }));
    EXPECT_EQ (recorder.found, 0);
    EXPECT_FALSE (link.isConnected());
}

TEST_F (XoscSearch, FoundBoardIsToldToSendToEachPrivateAdapter)
{
    struct Adapters : zarvin::platform::NetworkAdapterSource
    {
        bool listAddresses (std::vector<zarvin::platform::AdapterAddress>& addresses) override
        {
            addresses = {{"lo", {127, 0, 0, 1}, true, true},
                         {"eth0", {10, 0, 0, 2}, true, false},
                         {"wlan0", {192, 168, 0, 10}, true, false}};
            return true;
        }
    } adapters;
    // Must be in place before the search starts. Declared after adapters, it is destroyed first,
    // so the source it refers to outlives it.
    const zarvin::platform::ScopedNetworkAdapterSource scoped (adapters);
    board.answerPings (appPort, "127.0.0.1");

    link.setPorts (board.getPort(), appPort);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.found == 1; }));
    ASSERT_TRUE (pumpUntil ([&] { return board.receivedAt ("/osc/remote/ip").size() >= 2; }));
    // The wait above ends at two messages; this extra time lets a third one arrive and fail the
    // exact count below.
    pumpFor (100);

    const auto remote = board.receivedAt ("/osc/remote/ip");
    ASSERT_EQ (remote.size(), 2u);
    // The broadcast address comes first, then the adapter's own.
    EXPECT_EQ (remote[0].message.arguments.at (0).getString(), "255.255.255.255");
    EXPECT_EQ (remote[1].message.arguments.at (0).getString(), "192.168.0.10");
}

TEST (XoscAddress, OnlyLoopbackBoardsAreAcceptedWhenLoopbackOnly)
{
    struct Case
    {
        const char* address;
        bool accepted;
    };
    const Case cases[] = {{"127.0.0.1", true},        {"127.4.5.6", true}, {"10.1.1.7", false}, {"192.168.1.33", false},
                          {"255.255.255.255", false}, {"0.0.0.0", false},  {"", false},         {"board.local", false},
                          {"127.0.0", false}};

    for (const auto& c : cases)
        EXPECT_EQ (Xosc::isAcceptableBoardAddress (c.address), c.accepted) << c.address;

    Xosc link;
    // connectTo applies the same rule: it reports the refusal by its result and leaves the link
    // unconnected.
    EXPECT_FALSE (link.connectTo ("10.1.1.7", findFreePort(), findFreePort()));
    EXPECT_FALSE (link.isConnected());
}
