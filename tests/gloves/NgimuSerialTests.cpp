/*
 * Tests the board link, a request with its reply and the port scan against a fake board at the far
 * end of a pty. The fixture points both the settings and the port list at that pty, and a test
 * changes the list or the board's answers before it opens or scans. Results come back through
 * recording listeners, so the tests pump the message loop until the expected count is reached.
 */
#include "FakeNgimuBoard.h"
#include "UsbModemName.h"
#include "gloves/Ngimu.h"
#include "gloves/NgimuDiscoverer.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace zarvin::test;
using NgimuHelpers::ConnectionSettings;
using NgimuHelpers::Discoverer;

namespace
{
struct RecordingListener : Ngimu::Listener
{
    void quaternionReceived (Ngimu*, const float* q) override
    {
        // Stored under the lock, since quaternionCount is polled while the link is delivering.
        const std::lock_guard<std::mutex> l (lock);
        quaternions.push_back ({q[0], q[1], q[2], q[3]});
    }
    void sensorsReceived (Ngimu*, const float*) override {}
    void batteryReceived (Ngimu*, const NgimuBatteryStatus&) override {}
    void echoReceived (Ngimu*, double) override {}
    void messageReceived (Ngimu*, const OscMessage&) override {}
    void connectionStateChanged (int state, const juce::String&) override
    {
        const std::lock_guard<std::mutex> l (lock);
        states.push_back (state);
    }

    size_t quaternionCount()
    {
        const std::lock_guard<std::mutex> l (lock);
        return quaternions.size();
    }

    std::mutex lock;
    std::vector<std::array<float, 4>> quaternions;
    std::vector<int> states;
};

struct SerialBoard : ::testing::Test
{
    SerialBoard()
    {
        // The path is copied into the lambda, so the list stands on its own and does not reach
        // back into the fixture.
        network.listSerialPorts = [path = board.getPortPath()] { return std::vector<std::string>{path}; };
        // A board's answers are awaited a second per try: a loaded machine can delay
        // them past the board protocol's 200 ms, and these tests are not about that.
        network.replyWaitMs = 1000;
        settings.type = 1;
        settings.serialPortName = board.getPortPath();
        settings.name = "NGIMU usb";
    }

    FakeSerialNgimuBoard board;
    NgimuHelpers::BoardNetwork network;
    ConnectionSettings settings;
    RecordingListener listener;
};

struct RecordingDiscoveryListener : Discoverer::Listener
{
    void boardFound (const ConnectionSettings& settings) override { found.push_back (settings); }
    std::vector<ConnectionSettings> found;
};
} // namespace

TEST_F (SerialBoard, LinkConnectsWithoutRetargetingAndSpeaksSlip)
{
    Ngimu link (settings, network);
    link.addListener (&listener);

    ASSERT_TRUE (link.connect());
    {
        // The lock is held for this block only. The listener's callbacks take the same
        // non-recursive mutex, so holding it while pumping below would block them.
        const std::lock_guard<std::mutex> l (listener.lock);
        ASSERT_FALSE (listener.states.empty());
        EXPECT_EQ (listener.states.back(), 2);
    }

    board.sendToComputer (OscMessage ("/quaternion")); // the preset values
    OscMessage quaternion ("/quaternion");
    for (float v : {0.0f, 0.0f, 0.0f, 1.0f})
        quaternion.addFloat (v);
    board.sendToComputer (quaternion);
    ASSERT_TRUE (pumpUntil ([&] { return listener.quaternionCount() == 2; }, 20000));

    link.sendHaptic (0xc0db); // bytes that need escaping
    ASSERT_TRUE (board.waitForReceived ("/glove/haptic/id", 1));

    // The address has 16 characters, so OSC pads it with four zero bytes to 20. The argument is
    // the big-endian int32 00 00 c0 db; SLIP writes c0 as db dc and db as db dd, and a single c0
    // ends the frame.
    std::vector<unsigned char> expected = {'/', 'g', 'l', 'o', 'v',  'e',  '/',  'h',  'a', 'p', 't',
                                           'i', 'c', '/', 'i', 'd',  0,    0,    0,    0,   ',', 'i',
                                           0,   0,   0,   0,   0xdb, 0xdc, 0xdb, 0xdd, 0xc0};
    EXPECT_EQ (board.getRawBytes(), expected);
    // A serial connect has to leave the board's Wi-Fi target alone.
    EXPECT_EQ (board.countReceived ("/wifi/send/ip"), 0u);

    const std::lock_guard<std::mutex> l (listener.lock);
    EXPECT_EQ (listener.quaternions[0], (std::array<float, 4>{1, 0, 0, 0}));
    EXPECT_EQ (listener.quaternions[1], (std::array<float, 4>{0, 0, 0, 1}));
}

TEST_F (SerialBoard, RequestIsAnsweredOverTheSerialPort)
{
    board.setAnswer ("/battery/cycles",
                     []
                     {
                         OscMessage m ("/battery/cycles");
                         m.addInt (42);
                         return m;
                     }());
    // The board stays silent on the first request, so the reply can only come from the second of
    // the two tries allowed below; the count of 2 confirms it.
    board.ignoreFirst ("/battery/cycles", 1);

    NgimuHelpers::Connection connection (settings, network);
    ASSERT_TRUE (connection.open());

    const auto reply = connection.sendAndWaitForReply (OscMessage ("/battery/cycles"), 2);
    ASSERT_EQ (reply.arguments.size(), 1u);
    EXPECT_EQ (reply.arguments[0].getInt(), 42);
    EXPECT_EQ (board.countReceived ("/battery/cycles"), 2u);
}

TEST_F (SerialBoard, SerialScanProbesBoardPortsAndReportsTheBoardOnce)
{
    const UsbModemName modem (board.getPortPath());
    board.setAnswer ("/ahoy", OscMessage ("/ahoy", std::string ("NGIMU 1411")));

    FakeSerialNgimuBoard otherDevice; // listed under a name no board has: never probed
    otherDevice.setAnswer ("/ahoy", OscMessage ("/ahoy", std::string ("not a board")));

    network.listSerialPorts = [&] { return std::vector<std::string>{otherDevice.getPortPath(), modem.path}; };

    auto discoverer = Discoverer::create (network);
    RecordingDiscoveryListener found;
    discoverer->addListener (&found);

    // One probed port: probes at 0, 150 and 300 ms, closed at 450 ms.
    EXPECT_EQ (discoverer->scanSerialPorts(), 600);
    ASSERT_TRUE (pumpUntil ([&] { return !found.found.empty(); }, 20000));
    // Longer than the 600 ms the scan announced, so an answer to a later probe would still show up
    // as a second report.
    pumpFor (900);

    ASSERT_EQ (found.found.size(), 1u);
    EXPECT_EQ (found.found[0].type, 1);
    EXPECT_EQ (found.found[0].serialPortName, modem.path);
    EXPECT_EQ (found.found[0].name, "NGIMU 1411");
    EXPECT_TRUE (found.found[0].ip.isNull());
    // At least two probes reached the board, yet it was reported once: repeated answers from one
    // port are merged.
    ASSERT_TRUE (board.waitForReceived ("/ahoy", 2));
    EXPECT_EQ (otherDevice.countReceived ("/ahoy"), 0u);

    const auto ahoy = board.getReceived ("/ahoy");
    EXPECT_EQ (ahoy[0].bytes, OscBytes().string ("/ahoy").string (",").bytes);
}

TEST_F (SerialBoard, SerialScanWithoutBoardPortsEndsAtOnce)
{
    network.listSerialPorts = [&] { return std::vector<std::string>{board.getPortPath()}; };
    auto discoverer = Discoverer::create (network);

    // The pty's own path does not look like a USB modem, so nothing is probed. The result is still
    // 150; one probed port adds three intervals of 150, which gives the 600 above.
    EXPECT_EQ (discoverer->scanSerialPorts(), 150);
    pumpFor (300);
    EXPECT_EQ (board.countReceived ("/ahoy"), 0u);
}
