/*
 * Tests the board link over UDP with a fake board on loopback: the exact bytes of outgoing
 * commands, the typed callbacks made from incoming messages, and the retargeting that connect does
 * over Wi-Fi. Data tests call openLink, which skips retargeting, then receive or receiveDropped;
 * connect tests build the link themselves after preparing the board. Callbacks are gathered in one
 * listener behind a mutex, which a test locks once its pumping is done. That a message was dropped
 * is shown by a later accepted one, since datagrams arrive in order.
 */
#include "FakeNgimuBoard.h"
#include "gloves/Ngimu.h"
#include "platform/RuntimeEnvironment.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <limits>

#include <array>
#include <functional>

using namespace zarvin::test;
using NgimuHelpers::ConnectionSettings;

namespace
{

/** Records every callback of a board link. */
struct RecordingNgimuListener : Ngimu::Listener
{
    void quaternionReceived (Ngimu*, const float* q) override
    {
        const std::lock_guard<std::mutex> l (lock);
        quaternions.push_back ({q[0], q[1], q[2], q[3]});
    }

    // Copies nine floats without being given a count, so the link must not call this with fewer;
    // the eight-value message in the stream test checks that it does not.
    void sensorsReceived (Ngimu*, const float* v) override
    {
        const std::lock_guard<std::mutex> l (lock);
        std::array<float, 9> values;
        std::copy (v, v + 9, values.begin());
        sensors.push_back (values);
    }

    void batteryReceived (Ngimu*, const NgimuBatteryStatus& status) override
    {
        const std::lock_guard<std::mutex> l (lock);
        batteries.push_back (status);
    }

    void echoReceived (Ngimu*, double roundTrip) override
    {
        const std::lock_guard<std::mutex> l (lock);
        echoes.push_back (roundTrip);
    }

    void messageReceived (Ngimu*, const OscMessage& message) override
    {
        const std::lock_guard<std::mutex> l (lock);
        others.push_back (message.address);
    }

    void connectionStateChanged (int state, const juce::String& message) override
    {
        const std::lock_guard<std::mutex> l (lock);
        states.push_back ({state, message});
    }

    // Adds up the data callbacks under one lock. State changes are left out, so receive cannot
    // mistake a connect for a message.
    size_t callCount()
    {
        const std::lock_guard<std::mutex> l (lock);
        return quaternions.size() + sensors.size() + batteries.size() + echoes.size() + others.size();
    }

    std::mutex lock;
    std::vector<std::array<float, 4>> quaternions;
    std::vector<std::array<float, 9>> sensors;
    std::vector<NgimuBatteryStatus> batteries;
    std::vector<double> echoes;
    std::vector<std::string> others;
    std::vector<std::pair<int, juce::String>> states;
};

struct NgimuLink : ::testing::Test, UdpBoardSetup
{
    NgimuLink()
        : UdpBoardSetup ("NGIMU glove")
    {
    }

    void SetUp() override
    {
        // The tests are meant to run only where traffic stays on loopback. A failure here ends
        // SetUp, and the test body is then skipped.
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());

        // Retargeting picks base + 37: the free port found above. The computer's only
        // adapter is 127.0.0.1, in the board's /24 network.
        network.retargetBasePort = computerPort - boardLastByte;
        // A board's answers are awaited a second per try: a loaded machine can delay
        // them past the board protocol's 200 ms, and these tests are not about that.
        network.replyWaitMs = 1000;
    }

    // The link goes before the board and, as the last member, before the listener and the network
    // it was given, so these outlive it.
    void TearDown() override
    {
        link.reset();
        board.reset();
    }

    /** A link listening where the board sends, without retargeting. */
    void openLink()
    {
        link = std::make_unique<Ngimu> (settings, network);
        link->addListener (&listener);
        ASSERT_TRUE (openOnAnyPort (link->getConnection()));
    }

    /** Sends from the board and waits until the link has passed it on (as long as
        only a hang would take). */
    void receive (const OscMessage& message)
    {
        // Taken before sending. Read afterwards, it could already include this message, and the
        // wait would run until it times out.
        const auto before = listener.callCount();
        board->sendToComputer (message);
        EXPECT_TRUE (pumpUntil ([&] { return listener.callCount() > before; })) << message.address;
    }

    /** Sends a message the link drops: nothing to wait for. The board's datagrams
        arrive in order, so one passed on after it shows it has been handled. */
    void receiveDropped (const OscMessage& message)
    {
        board->sendToComputer (message);
        pumpFor (20);
    }

    NgimuHelpers::BoardNetwork network;
    RecordingNgimuListener listener;
    std::unique_ptr<Ngimu> link;
};

OscMessage floats (const char* address, std::initializer_list<float> values)
{
    OscMessage message (address);
    for (auto v : values)
        message.addFloat (v);
    return message;
}
} // namespace

TEST_F (NgimuLink, CommandsAreSentAsTheBoardExpectsThem)
{
    openLink();

    const uint32_t orange = 0x80ff8000; // half transparent: alpha is not sent
    const uint32_t colour = 0xff102030;

    struct Case
    {
        const char* name;
        std::function<void (Ngimu&)> command;
        OscBytes expected;
        size_t copies;
    };

    // Colours travel as three int32 values, so 0x80ff8000 becomes 255, 128, 0. The fourth argument
    // is bounded: a flash of 0.05 is sent as 0.1 and one of 20 as 10, while a blink of 0 and a
    // ramp of -1 both become 1. The plain colour is expected three times, every other command
    // once.
    const Case cases[] = {
        {"led", [&] (Ngimu& n) { n.setLedColour (orange); },
         OscBytes().string ("/glove/led").string (",iii").int32 (255).int32 (128).int32 (0), 3},
        {"blink", [&] (Ngimu& n) { n.blinkLed (colour, 2.5f); },
         OscBytes().string ("/glove/led/blink").string (",iiif").int32 (16).int32 (32).int32 (48).float32 (2.5f), 1},
        {"blink 0", [&] (Ngimu& n) { n.blinkLed (colour, 0.0f); },
         OscBytes().string ("/glove/led/blink").string (",iiif").int32 (16).int32 (32).int32 (48).float32 (1.0f), 1},
        {"flash slow", [&] (Ngimu& n) { n.flashLed (colour, 0.05f); },
         OscBytes().string ("/glove/led/flash").string (",iiif").int32 (16).int32 (32).int32 (48).float32 (0.1f), 1},
        {"flash fast", [&] (Ngimu& n) { n.flashLed (colour, 20.0f); },
         OscBytes().string ("/glove/led/flash").string (",iiif").int32 (16).int32 (32).int32 (48).float32 (10.0f), 1},
        {"flash 3", [&] (Ngimu& n) { n.flashLed (colour, 3.0f); },
         OscBytes().string ("/glove/led/flash").string (",iiif").int32 (16).int32 (32).int32 (48).float32 (3.0f), 1},
        {"ramp -1", [&] (Ngimu& n) { n.rampLed (colour, -1.0f); },
         OscBytes().string ("/glove/led/ramp").string (",iiif").int32 (16).int32 (32).int32 (48).float32 (1.0f), 1},
        {"ramp", [&] (Ngimu& n) { n.rampLed (colour, 0.5f); },
         OscBytes().string ("/glove/led/ramp").string (",iiif").int32 (16).int32 (32).int32 (48).float32 (0.5f), 1},
        {"haptic", [&] (Ngimu& n) { n.sendHaptic (7); }, OscBytes().string ("/glove/haptic/id").string (",i").int32 (7),
         1},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = board->getReceived().size();
        c.command (*link);

        // Waits for the expected number of copies, then a little longer, so that a surplus copy is
        // there for the exact count below.
        ASSERT_TRUE (pumpUntil ([&] { return board->getReceived().size() >= before + c.copies; }, 20000));
        pumpFor (20);
        const auto received = board->getReceived();
        ASSERT_EQ (received.size(), before + c.copies);

        for (size_t i = before; i < received.size(); ++i)
            EXPECT_EQ (received[i].bytes, c.expected.bytes);
    }
}

TEST_F (NgimuLink, BoardStreamIsDecodedIntoTypedCallbacks)
{
    openLink();

    // The squares add up to 1.125, a length of about 1.06, so the link must accept some distance
    // from a unit quaternion.
    receive (floats ("/quaternion", {0.5f, 0.25f, -0.5f, 0.75f}));
    // Two values only: the last two come from the preset 1, 0, 0, 0, which makes 0.6, 0.8, 0, 0.
    receive (floats ("/quaternion", {0.6f, 0.8f}));
    // Ten values are enough and the tenth is ignored; eight, as in the next message, are not.
    receive (floats ("/sensors", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    receiveDropped (floats ("/sensors", {1, 2, 3, 4, 5, 6, 7, 8})); // incomplete

    auto battery = floats ("/battery", {87.5f, 120.0f, 3.9f, -0.2f});
    battery.addString ("Charging");
    receive (battery);
    auto notCharging = floats ("/battery", {50.0f, 60.0f, 3.7f, 0.1f});
    // The text is compared with its case: "Charging" sets isCharging, "charging" does not.
    notCharging.addString ("charging");
    receive (notCharging);

    receive (floats ("/glove/bend", {1, 2, 3, 4, 5, 6, 7, 8}));
    // These two addresses are swallowed by the link, while /glove/bend and /glove/button reach
    // messageReceived.
    receiveDropped (OscMessage ("/apply"));
    receiveDropped (OscMessage ("/ahoy", std::string ("127.0.0.1")));
    receive (OscMessage ("/glove/button", true));
    pumpFor (50);

    const std::lock_guard<std::mutex> l (listener.lock);
    ASSERT_EQ (listener.quaternions.size(), 2u);
    EXPECT_EQ (listener.quaternions[0], (std::array<float, 4>{0.5f, 0.25f, -0.5f, 0.75f}));
    EXPECT_EQ (listener.quaternions[1], (std::array<float, 4>{0.6f, 0.8f, 0.0f, 0.0f}));

    ASSERT_EQ (listener.sensors.size(), 1u);
    EXPECT_EQ (listener.sensors[0], (std::array<float, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    ASSERT_EQ (listener.batteries.size(), 2u);
    EXPECT_FLOAT_EQ (listener.batteries[0].percentage, 87.5f);
    EXPECT_FLOAT_EQ (listener.batteries[0].minutesRemaining, 120.0f);
    EXPECT_FLOAT_EQ (listener.batteries[0].voltage, 3.9f);
    EXPECT_FLOAT_EQ (listener.batteries[0].current, -0.2f);
    EXPECT_TRUE (listener.batteries[0].isCharging);
    EXPECT_FALSE (listener.batteries[1].isCharging);

    EXPECT_EQ (listener.others, (std::vector<std::string>{"/glove/bend", "/glove/button"}));
}

TEST_F (NgimuLink, QuaternionPresetOnlyForMissingValues)
{
    openLink();
    receive (OscMessage ("/quaternion"));

    OscMessage ints ("/quaternion");
    ints.addInt (0x3f800000); // the bits of 1.0f: payloads are taken as they are
    receive (ints);

    const std::lock_guard<std::mutex> l (listener.lock);
    ASSERT_EQ (listener.quaternions.size(), 2u);
    EXPECT_EQ (listener.quaternions[0], (std::array<float, 4>{1, 0, 0, 0}));
    EXPECT_EQ (listener.quaternions[1], (std::array<float, 4>{1, 0, 0, 0}));
}

// A non-finite or far-from-unit orientation would become NaN angles and
// undefined conversions in the glove: the link drops it.
TEST_F (NgimuLink, ImplausibleQuaternionsAreDropped)
{
    openLink();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Every entry gives all four values, so no preset can step in. In 1e30, 1e30 the finite inputs
    // overflow when squared as floats, since 1e60 is beyond the float range. The last two have
    // lengths 2 and 0.5, too far from 1 on either side.
    const std::vector<std::vector<float>> dropped = {
        {nan, 0, 0, 0},       {1, inf, 0, 0}, {1, 0, -inf, 0}, {0, 0, 0, 0},
        {1e30f, 1e30f, 0, 0}, {2, 0, 0, 0},   {0.5f, 0, 0, 0},
    };

    for (const auto& q : dropped)
    {
        OscMessage message ("/quaternion");
        for (auto v : q)
            message.addFloat (v);
        receiveDropped (message);
    }

    // Sent last, as a marker: once it has arrived, the seven before it have been handled, so one
    // stored quaternion means all seven were dropped.
    receive (floats ("/quaternion", {0.0f, 0.6f, 0.8f, 0.0f}));

    const std::lock_guard<std::mutex> l (listener.lock);
    ASSERT_EQ (listener.quaternions.size(), 1u);
    EXPECT_EQ (listener.quaternions[0], (std::array<float, 4>{0.0f, 0.6f, 0.8f, 0.0f}));
}

TEST_F (NgimuLink, EchoReportsTheRoundTrip)
{
    openLink();

    OscMessage echo ("/echo");
    // The echo carries the sender's own clock as a float64. Setting it 12.5 ms back makes the
    // reported round trip at least 12.5.
    echo.addDouble (juce::Time::getMillisecondCounterHiRes() - 12.5);
    receive (echo);
    receiveDropped (floats ("/echo", {1.0f})); // not a float64: no round trip to tell
    receive (OscMessage ("/glove/button", true));

    const std::lock_guard<std::mutex> l (listener.lock);
    ASSERT_EQ (listener.echoes.size(), 1u);
    // At least the 12.5 ms the echo claims to have travelled; the upper bound
    // only rules out another time base, not a slow machine.
    EXPECT_GE (listener.echoes[0], 12.5);
    EXPECT_LT (listener.echoes[0], 60000.0);
}

TEST_F (NgimuLink, EchoTimerSendsTheClockAndTheBoardsEchoComesBack)
{
    openLink();
    link->startEchoTimer (40);

    // Three echoes must have left and three callbacks must have come in, so both halves of the
    // trip are seen before the values are checked.
    ASSERT_TRUE (pumpUntil ([&] { return board->countReceived ("/echo") >= 3; }, 20000));
    ASSERT_TRUE (pumpUntil ([&] { return listener.callCount() >= 3; }, 20000));

    for (auto& packet : board->getReceived ("/echo"))
    {
        ASSERT_EQ (packet.message.arguments.size(), 1u);
        EXPECT_EQ (packet.message.arguments[0].getType(), 'd');
        // The payload has to be the same millisecond clock the fake board stamps its packets with.
        // The wide tolerance only tells that clock from another time base.
        EXPECT_NEAR (packet.message.arguments[0].getDouble(), packet.timeMs, 60000.0);
    }

    const std::lock_guard<std::mutex> l (listener.lock);
    for (auto roundTrip : listener.echoes)
    {
        EXPECT_GE (roundTrip, 0.0);
        EXPECT_LT (roundTrip, 60000.0);
    }
}

TEST_F (NgimuLink, WifiConnectRetargetsTheBoardThenListensOnItsPort)
{
    settings.receivePort = 0; // learnt by retargeting
    link = std::make_unique<Ngimu> (settings, network);
    link->addListener (&listener);

    ASSERT_TRUE (link->connect());
    EXPECT_EQ (link->getSettings().receivePort, computerPort);

    const auto ip = board->getReceived ("/wifi/send/ip");
    const auto port = board->getReceived ("/wifi/send/port");
    ASSERT_FALSE (ip.empty());
    ASSERT_FALSE (port.empty());
    EXPECT_EQ (ip[0].bytes, OscBytes().string ("/wifi/send/ip").string (",s").string ("127.0.0.1").bytes);
    EXPECT_EQ (port[0].bytes, OscBytes().string ("/wifi/send/port").string (",i").int32 (computerPort).bytes);
    // A try that succeeds is not followed by /apply: one try gives counts of 1 and 0, three tries
    // give 3 and 2.
    EXPECT_EQ (board->countReceived ("/apply"), ip.size() - 1); // only between tries

    receive (floats ("/quaternion", {0.0f, 1.0f, 0.0f, 0.0f}));
    const std::lock_guard<std::mutex> l (listener.lock);
    EXPECT_EQ (listener.quaternions.size(), 1u);
    ASSERT_FALSE (listener.states.empty());
    // State 1 stands for a Wi-Fi connection, where the serial tests end in state 2.
    EXPECT_EQ (listener.states.back().first, 1);
}

TEST_F (NgimuLink, WifiConnectWithoutAnAdapterInTheBoardsNetworkFails)
{
    const ScopedAdapters adapters ({"10.0.0.5"});
    link = std::make_unique<Ngimu> (settings, network);
    link->addListener (&listener);

    EXPECT_FALSE (link->connect());

    const std::lock_guard<std::mutex> l (listener.lock);
    ASSERT_EQ (listener.states.size(), 1u);
    EXPECT_EQ (listener.states[0].first, 0);
    EXPECT_EQ (listener.states[0].second,
               "Connection error: Failed to establish a unique connection to: NGIMU glove\n127.0.0.37\n" +
                   juce::String (settings.sendPort) + "\n" + juce::String (computerPort) + "\nCheck your Wifi setup");
    EXPECT_TRUE (board->getReceived().empty());
}

TEST_F (NgimuLink, RetargetingGivesUpAfterFiveTriesWhenThePortIsNeverConfirmed)
{
    // The board confirms the address but not the port, so no try is complete. The five tries have
    // /apply between them, hence four of those.
    board->setSilent ("/wifi/send/port");
    link = std::make_unique<Ngimu> (settings, network);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (link->connect());
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_TRUE (board->waitForReceived ("/wifi/send/port", 5));
    EXPECT_EQ (board->countReceived ("/wifi/send/ip"), 5u);
    EXPECT_EQ (board->countReceived ("/wifi/send/port"), 5u);
    EXPECT_EQ (board->countReceived ("/apply"), 4u);
    EXPECT_GE (elapsed, 900.0);
}

TEST_F (NgimuLink, RetargetingSucceedsOnALaterTry)
{
    board->ignoreFirst ("/wifi/send/ip", 2);
    link = std::make_unique<Ngimu> (settings, network);

    EXPECT_TRUE (link->connect());
    // At least three, since the first two are ignored. A slow answer may cost a further try, which
    // is why the next check compares the two counts and not fixed numbers.
    EXPECT_GE (board->countReceived ("/wifi/send/ip"), 3u);
    EXPECT_EQ (board->countReceived ("/apply"), board->countReceived ("/wifi/send/ip") - 1);
}

// Any host on the network could otherwise feed the glove its data.
TEST_F (NgimuLink, DataFromAnotherAddressIsIgnored)
{
    openLink();

    // Sent to the right port and with a valid unit quaternion, so the source address is the only
    // reason to drop it. The board's own quaternion differs, which tells which of the two got
    // through.
    sendDatagramFrom ("127.0.0.99", encode (floats ("/quaternion", {0, 0, 1, 0})), computerPort);
    receive (floats ("/quaternion", {0, 1, 0, 0}));
    pumpFor (50);

    const std::lock_guard<std::mutex> l (listener.lock);
    ASSERT_EQ (listener.quaternions.size(), 1u);
    EXPECT_EQ (listener.quaternions[0], (std::array<float, 4>{0, 1, 0, 0}));
}
