/*
 * Checks how boards are found on the network: the discoverer sends an ahoy to the network of each
 * adapter in several rounds and reports the boards whose answers it accepts. The fixture replaces
 * the adapters and both ports, and a fake network records the ahoys and sends back prepared
 * answers. A test adds its boards first, starts a scan, pumps the message loop until the ahoys and
 * expected reports are in, then pumps a little longer to catch any surplus. Besides the normal
 * case, the tests cover malformed, mismatched, excessive and late answers, a busy port and a
 * discoverer that is destroyed early.
 */
#include "FakeNgimuBoard.h"
#include "RecordingUser.h"
#include "core/DialogService.h"
#include "gloves/NgimuDiscoverer.h"
#include "platform/RuntimeEnvironment.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <set>

using namespace zarvin::test;
using NgimuHelpers::ConnectionSettings;
using NgimuHelpers::Discoverer;

namespace
{
struct RecordingDiscoveryListener : Discoverer::Listener
{
    // Takes no lock: the tests read found on the thread that pumps the message loop and expect the
    // reports there too.
    void boardFound (const ConnectionSettings& settings) override { found.push_back (settings); }

    std::vector<ConnectionSettings> found;
};

struct NetworkDiscovery : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        // Free ports keep the test apart from real boards and from other runs. They must be chosen
        // before the fake network is built, because it takes both.
        const auto ports = findFreeUdpPorts (2);
        network.ahoyPort = ports[0];
        network.ahoyAnswerPort = ports[1];
        boards = std::make_unique<FakeBoardNetwork> (network.ahoyPort, network.ahoyAnswerPort);
    }

    // Broadcasts to other networks reach 127.0.0.1 in loopback-only runs.
    ScopedAdapters adapters{{"127.0.0.1", "192.168.1.20", "10.0.0.5"}};
    NgimuHelpers::BoardNetwork network;
    std::unique_ptr<FakeBoardNetwork> boards;
    RecordingDiscoveryListener listener;

    static constexpr size_t ahoysPerScan = 10; // five rounds over two adapters

    /** An answer over the network: address text, the two ports and the name. */
    static OscMessage ahoyAnswer (const std::string& address, int receivePort, int sendPort, const std::string& name)
    {
        OscMessage answer ("/ahoy", address);
        answer.addInt (receivePort);
        answer.addInt (sendPort);
        answer.addString (name);
        return answer;
    }

    /** One network scan whose answers have all been taken: at least the boards
        expected have been reported (however late a loaded machine hands them over),
        and any more would have come by then. */
    std::shared_ptr<Discoverer> scanOnce (size_t expectedBoards = 0)
    {
        // The caller gets the discoverer back and may drop it, since the listener belongs to the
        // fixture and keeps what was reported.
        auto discoverer = Discoverer::create (network);
        discoverer->addListener (&listener);
        discoverer->scanNetwork();
        EXPECT_TRUE (pumpUntil ([&] { return boards->getAhoys().size() >= ahoysPerScan; }, 20000));
        EXPECT_TRUE (pumpUntil ([&] { return listener.found.size() >= expectedBoards; }));
        pumpFor (300);
        return discoverer;
    }
};

// Leaves type at its default, which does not matter to the comparison because equality ignores it.
ConnectionSettings udpBoard (const char* address, int receivePort, int sendPort, const char* name)
{
    ConnectionSettings s;
    s.ip = juce::IPAddress (address);
    s.receivePort = receivePort;
    s.sendPort = sendPort;
    s.name = name;
    return s;
}
} // namespace

TEST_F (NetworkDiscovery, EachBoardIsReportedOnceInTheOrderItAnswered)
{
    boards->addBoard ("127.0.0.37", 8037, 9000, "NGIMU 0037");
    boards->addBoard ("127.0.0.38", 8038, 9000, "NGIMU 0038");

    auto discoverer = Discoverer::create (network);
    discoverer->addListener (&listener);
    // The scan does not block: it returns at once with the milliseconds to wait for its result.
    EXPECT_EQ (discoverer->scanNetwork(), 900);

    ASSERT_TRUE (pumpUntil ([&] { return boards->getAhoys().size() >= ahoysPerScan; }, 20000));
    ASSERT_TRUE (pumpUntil ([&] { return listener.found.size() >= 2u; }));
    pumpFor (200);

    ASSERT_EQ (listener.found.size(), 2u);
    EXPECT_EQ (listener.found[0], udpBoard ("127.0.0.37", 8037, 9000, "NGIMU 0037"));
    EXPECT_EQ (listener.found[1], udpBoard ("127.0.0.38", 8038, 9000, "NGIMU 0038"));
    // Checked on its own, since the comparisons above would pass with any type.
    EXPECT_EQ (listener.found[0].type, 0);
    EXPECT_EQ (discoverer->getFoundBoards(), listener.found);
    // Still ten after the extra pumping: being answered neither stops the rounds nor adds one.
    EXPECT_EQ (boards->getAhoys().size(), ahoysPerScan);
}

TEST_F (NetworkDiscovery, AhoyGoesToEveryAdaptersNetworkFiveTimes)
{
    auto discoverer = Discoverer::create (network);
    discoverer->scanNetwork();

    ASSERT_TRUE (pumpUntil ([&] { return boards->getAhoys().size() >= ahoysPerScan; }, 20000));
    pumpFor (200);

    const auto ahoys = boards->getAhoys();
    ASSERT_EQ (ahoys.size(), ahoysPerScan);

    for (size_t i = 0; i < ahoys.size(); ++i)
    {
        EXPECT_EQ (ahoys[i].address, "/ahoy");
        ASSERT_EQ (ahoys[i].arguments.size(), 1u);
        EXPECT_EQ (ahoys[i].arguments[0].getType(), 's');
        EXPECT_EQ (ahoys[i].arguments[0].getString(), i % 2 == 0 ? "192.168.1.20" : "10.0.0.5");
    }

    const auto times = boards->getAhoyTimes();
    // The 100 ms below the ideal 600 allow for uneven arrival on a busy machine.
    EXPECT_GE (times.back() - times.front(), 500.0); // rounds 150 ms apart: 0 .. 600 ms
}

TEST_F (NetworkDiscovery, MalformedAnswersAreIgnored)
{
    // Every answer here names the address it is sent from, so it must be refused for its form and
    // not for a mismatched sender. This one has a number where the name belongs.
    OscMessage lastIsInt ("/ahoy", std::string ("127.0.0.40"));
    lastIsInt.addInt (8040);
    lastIsInt.addInt (9000);
    lastIsInt.addInt (7);
    boards->addAnswer ("127.0.0.40", lastIsInt);

    // The name is missing.
    OscMessage threeArguments ("/ahoy", std::string ("127.0.0.41"));
    threeArguments.addInt (8041);
    threeArguments.addInt (9000);
    boards->addAnswer ("127.0.0.41", threeArguments);

    // Well formed but for the trailing slash in the message address.
    OscMessage otherAddress ("/ahoy/", std::string ("127.0.0.42"));
    otherAddress.addInt (8042);
    otherAddress.addInt (9000);
    otherAddress.addString ("x");
    boards->addAnswer ("127.0.0.42", otherAddress);

    // A single text without ports or name does not describe a board on the network.
    boards->addAnswer ("127.0.0.43", OscMessage ("/ahoy", std::string ("NGIMU serial answer over UDP")));

    auto discoverer = Discoverer::create (network);
    discoverer->addListener (&listener);
    discoverer->scanNetwork();

    ASSERT_TRUE (pumpUntil ([&] { return boards->getAhoys().size() >= ahoysPerScan; }, 20000));
    pumpFor (200);
    EXPECT_TRUE (listener.found.empty());
}

// Any host could otherwise make the computer retarget (and so redirect) a board it names.
TEST_F (NetworkDiscovery, AnswerNamingAnotherAddressThanItsSenderIsIgnored)
{
    boards->addBoard ("127.0.0.37", 8037, 9000, "genuine");
    boards->addAnswer ("127.0.0.99", ahoyAnswer ("127.0.0.38", 8038, 9000, "forged"));
    scanOnce (1);

    ASSERT_EQ (listener.found.size(), 1u);
    EXPECT_EQ (listener.found[0].name, "genuine");
}

TEST_F (NetworkDiscovery, NewScanForgetsTheBoardsOfTheLastOne)
{
    boards->addBoard ("127.0.0.37", 8037, 9000, "NGIMU 0037");

    auto discoverer = Discoverer::create (network);
    discoverer->addListener (&listener);

    // The ahoys and the listener's records add up over both scans, to 20 ahoys and 2 reports,
    // while getFoundBoards() starts afresh and holds one board each time. The second report also
    // shows that a board known from the last scan is announced again.
    for (int scan = 1; scan <= 2; ++scan)
    {
        discoverer->scanNetwork();
        ASSERT_TRUE (pumpUntil ([&] { return boards->getAhoys().size() >= (size_t) scan * ahoysPerScan; }, 20000));
        EXPECT_TRUE (pumpUntil ([&] { return listener.found.size() >= (size_t) scan; }));
        pumpFor (200);
        EXPECT_EQ (listener.found.size(), (size_t) scan);
        EXPECT_EQ (discoverer->getFoundBoards().size(), 1u);
    }
}

TEST_F (NetworkDiscovery, BusyAnswerPortIsReportedAndTheScanGoesOn)
{
    // Holds the answer port for the whole test, so the discoverer cannot bind it.
    juce::DatagramSocket squatter (false);
    ASSERT_TRUE (squatter.bindToPort (network.ahoyAnswerPort));

    RecordingUser user;
    // Must be in place before the scan, because the notice is raised during scanNetwork() itself:
    // it is checked below without pumping.
    const DialogService::ScopedAnswerer answering (user);

    auto discoverer = Discoverer::create (network);
    discoverer->addListener (&listener);
    EXPECT_EQ (discoverer->scanNetwork(), 900);

    ASSERT_EQ (user.notices.size(), 1);
    EXPECT_EQ (user.icons[0], DialogService::Icon::WarningIcon);
    EXPECT_EQ (user.notices[0], "Connection Error: Ngimu Ahoy connection not be opened\nMake sure that port: " +
                                    juce::String (network.ahoyAnswerPort) + " is free");
    // Ahoys still go out although no answer can be received.
    EXPECT_TRUE (pumpUntil ([&] { return boards->getAhoys().size() >= ahoysPerScan; }, 20000));
}

TEST_F (NetworkDiscovery, DiscovererGoneBeforeTheAnswersArriveIsHarmless)
{
    boards->addBoard ("127.0.0.37", 8037, 9000, "NGIMU 0037");

    {
        // The block drops the test's pointer right after the scan starts. The ahoys must
        // nevertheless all go out, and the answers they bring must not reach the listener.
        auto discoverer = Discoverer::create (network);
        discoverer->addListener (&listener);
        discoverer->scanNetwork();
    }

    ASSERT_TRUE (pumpUntil ([&] { return boards->getAhoys().size() >= ahoysPerScan; }, 20000));
    pumpFor (100);
    EXPECT_TRUE (listener.found.empty());
}

// One host forging answers must cost the glove scan one board at most, and all
// hosts together no more than the bound: each board found costs seconds of
// queries on the message thread.
TEST_F (NetworkDiscovery, AnswersAreBoundedPerSenderAndPerScan)
{
    // Twenty well-formed answers from one host, differing in port and name, so they cannot be
    // dropped as mere duplicates.
    for (int i = 0; i < 20; ++i)
        boards->addAnswer ("127.0.0.50", ahoyAnswer ("127.0.0.50", 8000 + i, 9000, "forged " + std::to_string (i)));

    // Twice as many honest hosts as a scan may report, so the bound is reached whatever becomes of
    // the forged answers.
    for (int host = 60; host < 60 + 2 * Discoverer::maxBoardsPerScan; ++host)
        boards->addBoard ("127.0.0." + juce::String (host), 8000 + host, 9000, "NGIMU " + std::to_string (host));

    scanOnce ((size_t) Discoverer::maxBoardsPerScan);

    EXPECT_EQ (listener.found.size(), (size_t) Discoverer::maxBoardsPerScan);
    std::set<juce::String> senders;

    for (const auto& board : listener.found)
        senders.insert (board.ip.toString());

    EXPECT_EQ (senders.size(), listener.found.size());
}

TEST_F (NetworkDiscovery, AnswersAfterTheScanWindowAreNotTaken)
{
    auto discoverer = Discoverer::create (network);
    discoverer->addListener (&listener);
    discoverer->scanNetwork();
    pumpFor (Discoverer::networkScanMilliseconds);
    // The window's timer may fire late on a loaded machine.
    ASSERT_TRUE (pumpUntil ([&] { return !discoverer->isTakingNetworkAnswers(); }));
    pumpFor (300);

    // The sender and the named address agree and the form is valid, so lateness is the one reason
    // left to refuse it.
    sendDatagramFrom ("127.0.0.1", encode (ahoyAnswer ("127.0.0.1", 8001, 9000, "late")), network.ahoyAnswerPort);
    pumpFor (300);
    EXPECT_TRUE (listener.found.empty());
}

// Text that is not UTF-8 (an overlong NUL, then more bytes) once wrote past the
// end of a string's memory.
TEST_F (NetworkDiscovery, NamesThatAreNotUtf8AreIgnored)
{
    // The bad bytes are in the name here and in the address text on the next line, as both are
    // turned into strings.
    boards->addAnswer ("127.0.0.44", ahoyAnswer ("127.0.0.44", 8044, 9000, "\xc0\x80" + std::string (100, 'A')));
    boards->addAnswer ("127.0.0.45", ahoyAnswer ("127.0.0.45\xff", 8045, 9000, "NGIMU"));
    scanOnce();
    EXPECT_TRUE (listener.found.empty());
}

TEST (NgimuDiscoveryPorts, ProtocolPortsAreTheBoardsOwn)
{
    // Untouched defaults, which the fixtures replace with free ports; a real board can be reached
    // through these values alone.
    const NgimuHelpers::BoardNetwork network;
    EXPECT_EQ (network.ahoyPort, 24936);
    EXPECT_EQ (network.ahoyAnswerPort, 28537);
    EXPECT_EQ (network.retargetBasePort, 8000);
}
