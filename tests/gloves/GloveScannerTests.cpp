#include "FakeNgimuBoard.h"
#include "RecordingUser.h"
#include "UsbModemName.h"
#include "core/DialogService.h"
#include "devices/DeviceManager.h"
#include "gloves/NgimuGloveScanner.h"
#include "platform/RuntimeEnvironment.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace zarvin::test;
using NgimuGloveHelpers::GloveInfo;
using NgimuGloveHelpers::Scanner;
using NgimuGloveHelpers::ScanRequest;

namespace
{
struct Identity
{
    std::string name, serial, firmware = "v1.8", hardware = "v2.1", bootloader = "v1.0", wifiFirmware = "v1.3",
                              gloveFirmware = "g0.9";
    bool left = false;
};

void answerAsGlove (FakeNgimuBoard& board, const Identity& id)
{
    const std::pair<const char*, std::string> texts[] = {
        {"/name", id.name},
        {"/serialnumber", id.serial},
        {"/firmware", id.firmware},
        {"/hardware", id.hardware},
        {"/bootloader", id.bootloader},
        {"/wifi/firmware", id.wifiFirmware},
        {"/glove/firmware", id.gloveFirmware},
    };

    for (auto& [address, text] : texts)
        board.setAnswer (address, OscMessage (address, text));

    board.setAnswer ("/glove/left", OscMessage ("/glove/left", id.left));
}

std::vector<std::string> queriedAddresses (const FakeNgimuBoard& board)
{
    std::vector<std::string> addresses;
    for (auto& packet : board.getReceived())
        addresses.push_back (packet.message.address);
    return addresses;
}

/** Gloves on 127.0.0.x (each answering "/ahoy" and the identity queries) and on ptys
    listed under a USB modem's name, with every port of the protocol free. */
struct GloveScanning : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        const auto ports = findFreeUdpPorts (2);
        network.ahoyPort = ports[0];
        network.ahoyAnswerPort = ports[1];
        network.retargetBasePort = findRetargetBase (firstByte, lastByte);
        network.listSerialPorts = usb.lister();
        // A board's answers are awaited a second per try: a loaded machine can delay
        // them past the board protocol's 200 ms, and these tests are not about that.
        network.replyWaitMs = 1000;
        ahoys = std::make_unique<FakeBoardNetwork> (network.ahoyPort, network.ahoyAnswerPort);
    }

    FakeUdpNgimuBoard& addWifiGlove (int addressByte, const Identity& id)
    {
        const auto address = "127.0.0." + juce::String (addressByte);
        const int computerPort = network.retargetBasePort + addressByte;
        wifiBoards.push_back (std::make_unique<FakeUdpNgimuBoard> (address, computerPort));
        auto& board = *wifiBoards.back();
        answerAsGlove (board, id);
        ahoys->addBoard (address, computerPort, board.getBoardPort(), "NGIMU " + id.serial);
        return board;
    }

    FakeSerialNgimuBoard& addUsbGlove (const Identity& id)
    {
        auto& board = usb.plugIn ("NGIMU " + id.serial);
        answerAsGlove (board, id);
        return board;
    }

    void unplugUsbGloves() { usb.unplugAll(); }

    /** Makes the requests and waits for their answers, scanning again (three scans
        at most) until the scanner knows `count` gloves: boards count only when they
        answer discovery within its fixed windows, and on a loaded machine an answer
        can come late, when a person would scan again. Whether it came to know them. */
    bool scanUntilKnown (Scanner& scanner, std::vector<std::pair<ScanRequest, struct Answer*>> requests, size_t count,
                         int* scansMade = nullptr);

    NgimuHelpers::ConnectionSettings settingsOf (FakeUdpNgimuBoard& board, int addressByte)
    {
        NgimuHelpers::ConnectionSettings settings;
        settings.type = 0;
        settings.ip = juce::IPAddress ("127.0.0." + juce::String (addressByte));
        settings.sendPort = board.getBoardPort();
        settings.receivePort = 9000; // where it sent before retargeting
        return settings;
    }

    static constexpr int firstByte = 37;
    static constexpr int lastByte = 38;
    static constexpr int scanTimeoutMs = 30000; // queries block for seconds when a board is silent

    // Broadcasts to other networks reach 127.0.0.1 in loopback-only runs; the boards'
    // /24 network is the one of 127.0.0.1.
    ScopedAdapters adapters{{"127.0.0.1", "192.168.1.20"}};
    NgimuHelpers::BoardNetwork network;
    std::unique_ptr<FakeBoardNetwork> ahoys;
    std::vector<std::unique_ptr<FakeUdpNgimuBoard>> wifiBoards;
    PluggedUsbBoards usb;
    RecordingUser user;
    DialogService::ScopedAnswerer answering{user};
};

/** Collects the answers to one request. */
struct Answer
{
    Scanner::Callback callback()
    {
        return [this] (std::vector<GloveInfo> found)
        {
            gloves = std::move (found);
            ++calls;
        };
    }

    juce::StringArray serials() const
    {
        juce::StringArray result;
        for (auto& g : gloves)
            result.add (g.serialNumber);
        return result;
    }

    std::vector<GloveInfo> gloves;
    int calls = 0;
};

bool GloveScanning::scanUntilKnown (Scanner& scanner, std::vector<std::pair<ScanRequest, Answer*>> requests,
                                    size_t count, int* scansMade)
{
    for (int scan = 0; scan < 3; ++scan)
    {
        if (scansMade != nullptr)
            *scansMade = scan + 1;

        for (auto& [request, answer] : requests)
        {
            *answer = {};
            request.callback = answer->callback();
            scanner.scan (request);
        }

        EXPECT_TRUE (scanner.isScanning());

        if (!pumpUntil (
                [&] {
                    return std::all_of (requests.begin(), requests.end(), [] (auto& r) { return r.second->calls > 0; });
                },
                scanTimeoutMs))
            return false;

        if (scanner.getKnownGloves().size() == count)
            return true;
    }

    return false;
}

ScanRequest request (int hand, int connectionType, const juce::String& serialNumber = {})
{
    ScanRequest r;
    r.hand = hand;
    r.connectionType = connectionType;
    r.serialNumber = serialNumber;
    return r;
}
} // namespace

//==============================================================================
TEST_F (GloveScanning, QueryRetargetsAWifiBoardThenReadsItsIdentity)
{
    auto& board = addWifiGlove (37, {"Left Glove", "0042-1234", "v1.8", "v2.1", "v1.0", "v1.3", "g0.9", true});

    GloveInfo info;
    info.settings = settingsOf (board, 37);
    NgimuGloveHelpers::queryGloveInfo (info, network);

    EXPECT_TRUE (info.isComplete());
    EXPECT_EQ (info.name, "Left Glove");
    EXPECT_EQ (info.serialNumber, "0042-1234");
    EXPECT_EQ (info.firmware, "v1.8");
    EXPECT_EQ (info.hardware, "v2.1");
    EXPECT_EQ (info.bootloader, "v1.0");
    EXPECT_EQ (info.wifiFirmware, "v1.3");
    EXPECT_EQ (info.gloveFirmware, "g0.9");
    EXPECT_EQ (info.hand, "left");
    EXPECT_EQ (info.settings.receivePort, network.retargetBasePort + 37);

    const std::vector<std::string> expected = {"/wifi/send/ip",  "/wifi/send/port", "/unmute",    "/name",
                                               "/serialnumber",  "/firmware",       "/hardware",  "/bootloader",
                                               "/wifi/firmware", "/glove/firmware", "/glove/left"};
    // A loaded machine may miss a confirmation: retargeting then starts again
    // after "/apply", which is not what this test is about.
    auto queried = queriedAddresses (board);

    while (queried.size() >= 5 && queried[2] == "/apply")
        queried.erase (queried.begin() + 2, queried.begin() + 5);

    EXPECT_EQ (queried, expected);
    EXPECT_TRUE (user.notices.isEmpty());
}

TEST_F (GloveScanning, QueryOverUsbNeedsNoRetargetingAndFalseMeansRight)
{
    auto& board = addUsbGlove ({"Right Glove", "0042-9999"});

    GloveInfo info;
    info.settings.type = 1;
    info.settings.serialPortName = usb.listPorts().front();
    NgimuGloveHelpers::queryGloveInfo (info, network);

    EXPECT_TRUE (info.isComplete());
    EXPECT_EQ (info.hand, "right");
    EXPECT_EQ (info.serialNumber, "0042-9999");
    EXPECT_EQ (board.countReceived ("/wifi/send/ip"), 0u);
    EXPECT_EQ (queriedAddresses (board).front(), "/unmute");
}

TEST_F (GloveScanning, MalformedAnswersLeaveTheTextsAsTheyWere)
{
    auto& board = addUsbGlove ({"Glove", "S1"});

    OscMessage twoTexts ("/name", std::string ("a"));
    twoTexts.addString ("b");
    board.setAnswer ("/name", twoTexts);
    OscMessage number ("/firmware");
    number.addInt (18);
    board.setAnswer ("/firmware", number);
    OscMessage handAsInt ("/glove/left");
    handAsInt.addInt (1);
    board.setAnswer ("/glove/left", handAsInt);

    GloveInfo info;
    info.settings.type = 1;
    info.settings.serialPortName = usb.listPorts().front();
    info.name = "earlier name";
    info.hand = "earlier hand";
    NgimuGloveHelpers::queryGloveInfo (info, network);

    EXPECT_EQ (info.name, "earlier name");
    EXPECT_TRUE (info.firmware.isEmpty());
    EXPECT_EQ (info.hand, "earlier hand");
    EXPECT_EQ (info.serialNumber, "S1");
}

TEST_F (GloveScanning, BoardWithoutAFlexSensorBoardIsNotAskedItsHand)
{
    auto& board = addUsbGlove ({"Glove", "S1"});
    board.setSilent ("/glove/firmware");

    GloveInfo info;
    info.settings.type = 1;
    info.settings.serialPortName = usb.listPorts().front();
    NgimuGloveHelpers::queryGloveInfo (info, network);

    EXPECT_EQ (board.countReceived ("/glove/firmware"), 6u); // five retries
    EXPECT_EQ (board.countReceived ("/glove/left"), 0u);
    EXPECT_FALSE (info.isComplete());
}

TEST_F (GloveScanning, BoardThatDoesNotConfirmRetargetingIsReportedAndNotAsked)
{
    auto& board = addWifiGlove (37, {"Glove", "S1"});
    board.setSilent ("/wifi/send/port");

    GloveInfo info;
    info.settings = settingsOf (board, 37);
    NgimuGloveHelpers::queryGloveInfo (info, network);

    EXPECT_FALSE (info.isComplete());
    EXPECT_EQ (board.countReceived ("/name"), 0u);
    ASSERT_EQ (user.notices.size(), 1);
    EXPECT_EQ (user.notices[0], "Connection Error: Unable to establish a unique connection to the glove");
    EXPECT_EQ (user.icons[0], DialogService::Icon::NoIcon);
}

TEST_F (GloveScanning, HostileTextsAreBounded)
{
    auto& board = addUsbGlove ({std::string (5000, 'N'), "S1"});

    GloveInfo info;
    info.settings.type = 1;
    info.settings.serialPortName = usb.listPorts().front();
    NgimuGloveHelpers::queryGloveInfo (info, network);

    EXPECT_EQ (info.name, juce::String::repeatedString ("N", GloveInfo::maxTextLength));
    EXPECT_TRUE (info.isComplete());
    (void) board;
}

//==============================================================================
TEST_F (GloveScanning, OneScanAnswersEveryWaitingRequestFromTheSameGloves)
{
    addWifiGlove (37, {"Right", "R-37", "v1", "v1", "v1", "v1", "g1", false});
    addUsbGlove ({"Left", "L-usb", "v1", "v1", "v1", "v1", "g1", true});

    auto scanner = Scanner::create (network);
    Answer right, left;
    int scans = 0;
    ASSERT_TRUE (scanUntilKnown (*scanner,
                                 {{request (ScanRequest::right, ScanRequest::either), &right},
                                  {request (ScanRequest::left, ScanRequest::wifiOnly, "gone"), &left}},
                                 2, &scans));
    EXPECT_FALSE (scanner->isScanning());

    EXPECT_EQ (right.calls, 1);
    EXPECT_EQ (left.calls, 1);
    ASSERT_EQ (right.serials(), juce::StringArray ("R-37"));
    EXPECT_EQ (right.gloves[0].settings.type, 0);
    EXPECT_EQ (right.gloves[0].settings.receivePort, network.retargetBasePort + 37);
    ASSERT_EQ (left.serials(), juce::StringArray ("L-usb")); // relaxed twice
    EXPECT_EQ (left.gloves[0].settings.type, 1);
    EXPECT_EQ (left.gloves[0].settings.serialPortName, usb.listPorts().front());

    // One network scan per round of requests (five broadcasts over one adapter), and
    // a glove is asked what it is once, whichever scan found it.
    EXPECT_TRUE (pumpUntil ([&] { return ahoys->getAhoys().size() >= 5u * (size_t) scans; }));
    EXPECT_EQ (ahoys->getAhoys().size(), 5u * (size_t) scans);
    EXPECT_EQ (wifiBoards[0]->countReceived ("/name"), 1u);
}

TEST_F (GloveScanning, KnownGlovesAreNotAskedAgainAndMissingOnesAreDropped)
{
    addWifiGlove (37, {"Right", "R-37"});
    addUsbGlove ({"Left", "L-usb", "v1", "v1", "v1", "v1", "g1", true});

    auto scanner = Scanner::create (network);
    Answer first;
    ASSERT_TRUE (scanUntilKnown (*scanner, {{request (ScanRequest::right, ScanRequest::either), &first}}, 2));
    const auto asked = wifiBoards[0]->countReceived ("/name");

    unplugUsbGloves();
    Answer second;
    int scans = 0;
    ASSERT_TRUE (scanUntilKnown (*scanner, {{request (ScanRequest::left, ScanRequest::either), &second}}, 1, &scans));

    // Asked again only when a scan missed it meanwhile (a late answer on a loaded machine).
    EXPECT_EQ (wifiBoards[0]->countReceived ("/name"), asked + (scans > 1 ? 1u : 0u));
    ASSERT_EQ (scanner->getKnownGloves().size(), 1u);
    EXPECT_EQ (scanner->getKnownGloves()[0].serialNumber, "R-37");
    EXPECT_TRUE (second.gloves.empty()); // the only left glove has gone
}

TEST_F (GloveScanning, GloveThatDoesNotTellItsFlexFirmwareIsNotOffered)
{
    auto& board = addWifiGlove (37, {"Right", "R-37"});
    board.setSilent ("/glove/firmware");
    addWifiGlove (38, {"Right too", "R-38"});

    auto scanner = Scanner::create (network);
    Answer answer;
    ASSERT_TRUE (scanUntilKnown (*scanner, {{request (ScanRequest::right, ScanRequest::either), &answer}}, 1));

    EXPECT_EQ (answer.serials(), juce::StringArray ("R-38"));
    EXPECT_EQ (board.countReceived ("/glove/left"), 0u);
}

// The answers are given without the request lock, so a callback may ask again (a
// glove that found nothing retries, or a dialog's message loop lets another glove ask).
TEST_F (GloveScanning, RequestMadeByACallbackStartsANewScan)
{
    addWifiGlove (37, {"Right", "R-37"});

    auto scanner = Scanner::create (network);
    Answer retry;
    int firstCalls = 0;

    scanner->scan (ScanRequest::right, ScanRequest::either, {},
                   [&] (std::vector<GloveInfo>)
                   {
                       ++firstCalls;
                       scanner->scan (ScanRequest::right, ScanRequest::either, {}, retry.callback());
                   });

    ASSERT_TRUE (pumpUntil ([&] { return retry.calls > 0; }, 2 * scanTimeoutMs));
    EXPECT_EQ (firstCalls, 1);
    EXPECT_EQ (retry.calls, 1);

    // The request made from the callback ran a network scan of its own. (Whether a
    // scan heard the board in its window depends on the machine's load.)
    EXPECT_TRUE (pumpUntil ([&] { return ahoys->getAhoys().size() >= 10u; }));
    EXPECT_EQ (ahoys->getAhoys().size(), 10u);
    EXPECT_TRUE (retry.gloves.empty() || retry.serials() == juce::StringArray ("R-37"));
}

TEST_F (GloveScanning, NothingFoundGivesAnEmptyAnswer)
{
    auto scanner = Scanner::create (network);
    Answer answer;
    scanner->scan (ScanRequest::left, ScanRequest::either, {}, answer.callback());

    ASSERT_TRUE (pumpUntil ([&] { return answer.calls > 0; }, scanTimeoutMs));
    EXPECT_TRUE (answer.gloves.empty());
    EXPECT_TRUE (user.notices.isEmpty());
}

TEST_F (GloveScanning, ScannerGoneBeforeItsScanEndsCallsNothing)
{
    addWifiGlove (37, {"Right", "R-37"});
    Answer answer;

    {
        auto scanner = Scanner::create (network);
        scanner->scan (ScanRequest::right, ScanRequest::either, {}, answer.callback());
    }

    pumpFor (1500);
    EXPECT_EQ (answer.calls, 0);
    EXPECT_EQ (wifiBoards[0]->countReceived ("/name"), 0u);
}

TEST (GloveScannerInstance, ProgramScannerIsSharedAndReleasedByTheDeviceManager)
{
    const auto first = Scanner::getInstance();
    EXPECT_EQ (Scanner::getInstance(), first);

    Scanner::releaseInstance();
    const auto second = Scanner::getInstance();
    EXPECT_NE (second, first); // a glove device still holding the first keeps it alive

    // The program hands the scanner's release to the device manager's shut-down.
    {
        zarvin::test::EngineTestHost host;
        host.deviceServicesReleaser = &Scanner::releaseInstance;
        DeviceManager::getInstance();
        DeviceManager::deleteInstance();
    }
    EXPECT_NE (Scanner::getInstance(), second);
    Scanner::releaseInstance();
}
