#include "FakeNgimuBoard.h"
#include "core/BackgroundWork.h"
#include "core/DialogService.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "gloves/DeviceOutputValue.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveIds.h"
#include "motion/PatternClassifier.h"
#include "motion/PostureClassifier.h"
#include "platform/RuntimeEnvironment.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <iostream>
#include <limits>

#include <cmath>

using namespace zarvin::test;

namespace
{
struct NoticeRecorder : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question&) override { return 0; }
    juce::File chooseFile (const DialogService::FileRequest&) override { return fileToChoose; }
    void noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon icon) override
    {
        notices.add (title + ": " + message);
        icons.push_back (icon);
    }

    juce::StringArray notices;
    std::vector<DialogService::Icon> icons;
    juce::File fileToChoose;
};

std::vector<char> ledBytes (const char* address, int r, int g, int b)
{
    return OscBytes().string (address).string (",iii").int32 (r).int32 (g).int32 (b).bytes;
}

std::vector<char> ledBytes (const char* address, int r, int g, int b, float parameter)
{
    return OscBytes().string (address).string (",iiif").int32 (r).int32 (g).int32 (b).float32 (parameter).bytes;
}

std::vector<char> hapticBytes (int id)
{
    return OscBytes().string ("/glove/haptic/id").string (",i").int32 (id).bytes;
}

/** A glove connected over UDP on 127.0.0.1 to a fake board on 127.0.0.37. The
    board is retargeted to this computer's port as a real one is. */
struct NgimuConnectedGlove : ::testing::Test, UdpBoardSetup
{
    NgimuConnectedGlove()
        : UdpBoardSetup ("NGIMU glove")
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        network.retargetBasePort = computerPort - boardLastByte;
        // A board's answers are awaited a second per try: a loaded machine can delay
        // them past the board protocol's 200 ms, and these tests are not about that.
        network.replyWaitMs = 1000;
        host.boardNetwork = network;
        manager = DeviceManager::getInstance();
        board->setAnswer ("/glove/left", OscMessage ("/glove/left", true));
    }

    void TearDown() override
    {
        glove.reset();
        pumpFor (20);
        DeviceManager::deleteInstance();
        pumpFor (5);
        host.boardNetwork.reset();
    }

    /** Makes the glove and connects it to the board; the hand is asked for on the way. */
    void connect (juce::var hand = 1)
    {
        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, NgimuGloveIds::deviceType.toString(), nullptr);
        node.setProperty (NgimuGloveIds::Hand, hand, nullptr);
        glove = std::make_shared<NgimuGlove> (node);
        settings.receivePort = 0; // learnt by retargeting
        connectAgain();
        EXPECT_EQ ((int) glove->getConnectionState().getValue(), 1);
    }

    /** A new link to the board; a worker opens it and asks for the hand, then the
        echo starts: waits for that. */
    void connectAgain()
    {
        glove->connectToGlove (settings);
        ASSERT_TRUE (pumpUntil ([&] { return glove->getBoard()->isEchoTimerRunning(); }));
    }

    /** Runs sendOutput on the "DeviceManager" thread and waits for it. */
    void sendOutput (const juce::Identifier& id, const juce::var& stored, float value)
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        manager->callOnDeviceThreadWithoutDropping (
            [g = glove.get(), id, stored, value, done]
            {
                g->sendOutput (id, stored, value);
                *done = true;
            });
        ASSERT_TRUE (pumpUntil ([&] { return done->load(); }));
    }

    /** Waits until the device thread has the current board link. */
    void syncDeviceThread()
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        manager->callOnDeviceThreadWithoutDropping ([done] { *done = true; });
        ASSERT_TRUE (pumpUntil ([&] { return done->load(); }));
    }

    /** The packets the board received after the first `from`, that are not echoes. */
    std::vector<std::vector<char>> commandsSince (size_t from) const
    {
        std::vector<std::vector<char>> result;
        const auto received = board->getReceived();
        for (size_t i = from; i < received.size(); ++i)
            if (received[i].message.address != "/echo")
                result.push_back (received[i].bytes);
        return result;
    }

    zarvin::test::EngineTestHost host;
    NgimuHelpers::BoardNetwork network;
    DeviceManager* manager = nullptr;
    std::shared_ptr<NgimuGlove> glove;
    // A slow answer on a loaded machine may make the glove say it found no hand: never in a window.
    NoticeRecorder quietDialogs;
    DialogService::ScopedAnswerer dialogScope{quietDialogs};
};
} // namespace

TEST_F (NgimuConnectedGlove, ConnectingAsksForTheHandAndFlashesOnce)
{
    connect (1);
    EXPECT_GE (board->countReceived ("/glove/left"), 1u);
    ASSERT_TRUE (pumpUntil ([&] { return glove->getHandLetter() == 'L'; }));
    EXPECT_TRUE (glove->getBoard()->isEchoTimerRunning());

    ASSERT_TRUE (pumpUntil ([&] { return board->countReceived ("/glove/led/flash") == 1; }));
    EXPECT_EQ (board->getReceived ("/glove/led/flash")[0].bytes, ledBytes ("/glove/led/flash", 173, 216, 230, 0.2f));
    EXPECT_EQ (glove->getLedColour(), 0xffadd8e6u);
    EXPECT_FALSE (glove->isFlashOnConnectPending());

    // A new link for the same glove object does not flash again.
    connectAgain();
    pumpFor (100);
    EXPECT_EQ (board->countReceived ("/glove/led/flash"), 1u);
}

TEST_F (NgimuConnectedGlove, HandDetectionTriesFiveTimesBeforeSayingSo)
{
    struct Case
    {
        int missed;
        size_t notices;
    };
    for (const auto& c : {Case{4, 0}, Case{5, 1}})
    {
        NoticeRecorder answerer;
        const DialogService::ScopedAnswerer scope (answerer);
        board->ignoreFirst ("/glove/left", c.missed);
        const auto before = board->countReceived ("/glove/left");

        connect (juce::var());
        EXPECT_EQ (board->countReceived ("/glove/left") - before, 5u);
        ASSERT_EQ ((size_t) answerer.notices.size(), c.notices);
        if (c.notices > 0)
        {
            EXPECT_EQ (answerer.notices[0], "Connection Error: Could not detect which hand");
            EXPECT_EQ (answerer.icons[0], DialogService::Icon::NoIcon);
        }
        glove.reset();
        pumpFor (20);
    }
}

TEST_F (NgimuConnectedGlove, FeedbackOutputsSendTheBoardsCommands)
{
    connect();
    syncDeviceThread();
    ASSERT_TRUE (pumpUntil ([&] { return board->countReceived ("/glove/led/flash") == 1; }));

    const auto withParameter = [] (uint32_t argb, float p)
    { return DeviceOutputValue::encodeColourWithParameter (juce::Colour (argb), p); };
    const auto gradient =
        DeviceOutputValue::encodeColourGradient (juce::Colour (0xff000000), juce::Colour (0xffc8c8c8), 1.0f, 127.0f);
    const auto led = ledBytes ("/glove/led", 16, 32, 48);

    struct Case
    {
        const char* name;
        juce::Identifier output;
        juce::var stored;
        float value;
        std::vector<std::vector<char>> expected;
    };
    const Case cases[] = {
        {"solid", NgimuGloveIds::LEDColour, "ff102030", 0.0f, {led, led, led}},
        {"fade",
         NgimuGloveIds::LEDColourWithRamp,
         withParameter (0xff336699, 2.5f),
         1.0f,
         {ledBytes ("/glove/led/ramp", 51, 102, 153, 2.5f)}},
        {"fade of no time",
         NgimuGloveIds::LEDColourWithRamp,
         withParameter (0xff336699, 0.0f),
         1.0f,
         {ledBytes ("/glove/led/ramp", 51, 102, 153, 1.0f)}},
        {"flash",
         NgimuGloveIds::LEDColourFlash,
         withParameter (0xff010203, 4.0f),
         1.0f,
         {ledBytes ("/glove/led/flash", 1, 2, 3, 4.0f)}},
        {"flash too fast",
         NgimuGloveIds::LEDColourFlash,
         withParameter (0xff010203, 20.0f),
         1.0f,
         {ledBytes ("/glove/led/flash", 1, 2, 3, 10.0f)}},
        {"gradient end", NgimuGloveIds::LEDColourGradient, gradient, 127.0f,
         std::vector<std::vector<char>> (3, ledBytes ("/glove/led", 200, 200, 200))},
        {"gradient middle", NgimuGloveIds::LEDColourGradient, gradient, 64.0f,
         std::vector<std::vector<char>> (3, ledBytes ("/glove/led", 100, 100, 100))},
        {"gradient below start", NgimuGloveIds::LEDColourGradient, gradient, -5.0f,
         std::vector<std::vector<char>> (3, ledBytes ("/glove/led", 0, 0, 0))},
        {"vibration", NgimuGloveIds::VibrationMotor, 3, 0.0f, {hapticBytes (58)}},
        {"vibration first", NgimuGloveIds::VibrationMotor, 0, 1.0f, {hapticBytes (14)}},
        {"vibration last", NgimuGloveIds::VibrationMotor, 6, 1.0f, {hapticBytes (12)}},
        {"vibration past the table", NgimuGloveIds::VibrationMotor, 7, 1.0f, {}},
        {"vibration negative", NgimuGloveIds::VibrationMotor, -1, 1.0f, {}},
        {"set forwards", NgimuGloveIds::SetForwards, 0, 0.0f, {}},
        {"unknown output", juce::Identifier ("Nothing"), 0, 1.0f, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = board->getReceived().size();
        sendOutput (c.output, c.stored, c.value);

        // A marker after the case: everything the case sent arrived before it.
        sendOutput (NgimuGloveIds::VibrationMotor, 5, 1.0f);
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                const auto r = commandsSince (before);
                return !r.empty() && r.back() == hapticBytes (82);
            }));

        auto commands = commandsSince (before);
        commands.pop_back();
        EXPECT_EQ (commands, c.expected);
    }
}

TEST_F (NgimuConnectedGlove, BlinkReturnsToTheColourBeforeItAndIgnoresBlinksMeanwhile)
{
    connect();
    syncDeviceThread();
    ASSERT_TRUE (pumpUntil ([&] { return board->countReceived ("/glove/led/flash") == 1; }));

    const auto blink = DeviceOutputValue::encodeColourWithParameter (juce::Colour (0xff0000ff), 0.1f);

    // Steady red, then two blinks: the second is ignored; red comes back after 200 ms.
    const auto leds = board->countReceived ("/glove/led");
    sendOutput (NgimuGloveIds::LEDColour, "ffff0000", 1.0f);
    ASSERT_TRUE (board->waitForReceived ("/glove/led", leds + 3));
    const auto before = board->getReceived().size();
    sendOutput (NgimuGloveIds::LEDColourBlink, blink, 1.0f);
    sendOutput (NgimuGloveIds::LEDColourBlink, blink, 1.0f);
    EXPECT_EQ (glove->getLedColour(), 0xff0000ffu);

    const auto red = ledBytes ("/glove/led", 255, 0, 0);
    ASSERT_TRUE (pumpUntil ([&] { return commandsSince (before).size() == 4; }));
    EXPECT_EQ (commandsSince (before),
               (std::vector<std::vector<char>>{ledBytes ("/glove/led/blink", 0, 0, 255, 0.1f), red, red, red}));
    EXPECT_TRUE (pumpUntil ([&] { return glove->getLedColour() == 0xffff0000u; }));

    // While flashing: the blink ends in the same flash at the last rate.
    sendOutput (NgimuGloveIds::LEDColourFlash,
                DeviceOutputValue::encodeColourWithParameter (juce::Colour (0xff00ff00), 3.0f), 1.0f);
    ASSERT_TRUE (board->waitForReceived ("/glove/led/flash", 2));
    const auto flashStart = board->getReceived().size();
    sendOutput (NgimuGloveIds::LEDColourBlink, blink, 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return commandsSince (flashStart).size() == 2; }));
    EXPECT_EQ (commandsSince (flashStart)[1], ledBytes ("/glove/led/flash", 0, 255, 0, 3.0f));
}

// A stored blink time can be anything a project file says: none may reach an
// undefined conversion to a whole number of milliseconds.
TEST_F (NgimuConnectedGlove, BlinkOfAnyStoredTimeIsSent)
{
    connect();
    syncDeviceThread();
    ASSERT_TRUE (pumpUntil ([&] { return board->countReceived ("/glove/led/flash") == 1; }));
    const auto colourBefore = glove->getLedColour();

    // Not a number: a blink of no length, over at once.
    sendOutput (NgimuGloveIds::LEDColourBlink,
                DeviceOutputValue::encodeColourWithParameter (juce::Colour (0xff0000ff),
                                                              std::numeric_limits<float>::quiet_NaN()),
                1.0f);
    ASSERT_TRUE (board->waitForReceived ("/glove/led/blink", 1));
    EXPECT_TRUE (pumpUntil ([&] { return glove->getLedColour() == colourBefore; }));

    // Far outside any int of milliseconds (below, so that no hour-long return
    // is left waiting when the test ends): held at none.
    sendOutput (NgimuGloveIds::LEDColourBlink,
                DeviceOutputValue::encodeColourWithParameter (juce::Colour (0xff00ff00), -1e30f), 1.0f);
    ASSERT_TRUE (board->waitForReceived ("/glove/led/blink", 2));
    EXPECT_TRUE (pumpUntil ([&] { return glove->getLedColour() == colourBefore; }));
}

TEST_F (NgimuConnectedGlove, BatteryHealthAndCyclesAreAskedForOnce)
{
    connect();
    OscMessage health ("/battery/health");
    health.addFloat (87.5f);
    board->setAnswer ("/battery/health", health);
    OscMessage cycles ("/battery/cycles");
    cycles.addFloat (12.0f);
    cycles.addFloat (1.0f); // two arguments: not used
    board->setAnswer ("/battery/cycles", cycles);

    const auto data = glove->queryBatteryHealthAndCycles();
    EXPECT_FLOAT_EQ (data.health, 87.5f);
    EXPECT_FLOAT_EQ (data.chargeCycles, -1.0f);
    EXPECT_EQ (board->countReceived ("/battery/health"), 1u);
    EXPECT_EQ (board->countReceived ("/battery/cycles"), 1u);
}

TEST_F (NgimuConnectedGlove, StreamedValuesReachTheInputs)
{
    connect (0);
    board->sendToComputer (GloveMessages::bend ({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}));
    board->sendToComputer (GloveMessages::button (true));

    // Waits for the values themselves: answers to the connection's queries may
    // still arrive and count as handled messages.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto near = [] (float a, float b) { return std::abs (a - b) < 1.0e-6f; };
            return glove->isButtonDown() && near (glove->getInput (NgimuGlove::firstFlexInput)->getValue(), 0.8f) &&
                   near (glove->getInput (NgimuGlove::flexAverageInput)->getValue(), 0.45f);
        }));

    EXPECT_FLOAT_EQ (glove->getInput (NgimuGlove::firstFlexInput)->getValue(), 0.8f);
    EXPECT_FLOAT_EQ (glove->getInput (NgimuGlove::flexAverageInput)->getValue(), 0.45f);
    EXPECT_TRUE (glove->isButtonDown());
}

// The "DeviceManager" thread keeps sending feedback through the link while the
// message thread replaces the link: no link may go while it is in use.
TEST_F (NgimuConnectedGlove, LinksAreNotDeletedWhileFeedbackGoesThroughThem)
{
    connect();
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};

    std::function<void()> keepSending;
    keepSending = [&]
    {
        if (stop.load())
            return;
        glove->sendOutput (NgimuGloveIds::VibrationMotor, 2, 1.0f);
        ++sent;
        manager->callOnDeviceThread (keepSending);
    };
    manager->callOnDeviceThread (keepSending);

    // Whether each new link opens in time does not matter here: every one replaces the last.
    for (int i = 0; i < 4; ++i)
    {
        glove->connectToGlove (settings);
        pumpFor (20);
    }

    stop = true;
    syncDeviceThread();
    syncDeviceThread();
    EXPECT_GT (sent.load(), 0);
    EXPECT_GT (board->countReceived ("/glove/haptic/id"), 0u);
}

TEST_F (NgimuConnectedGlove, ABoardThatNeverTakesTheNewTargetLeavesTheGloveDisconnected)
{
    board->setSilent ("/wifi/send/port");
    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, NgimuGloveIds::deviceType.toString(), nullptr);
    glove = std::make_shared<NgimuGlove> (node);
    glove->getConnectionState() = 3;

    settings.receivePort = 0;
    glove->connectToGlove (settings);
    EXPECT_TRUE (pumpUntil ([&] { return (int) glove->getConnectionState().getValue() == 0; }));
    EXPECT_TRUE (pumpUntil ([] { return BackgroundWork::getNumJobs() == 0; }));
    EXPECT_EQ (board->countReceived ("/glove/left"), 0u); // the hand is not asked for
    EXPECT_NE (glove->getBoard(), nullptr);               // the failed link stays
    pumpFor (50);
    EXPECT_EQ (board->countReceived ("/glove/led/flash"), 0u);
}

// Asking a silent board for its hand waits five times 200 ms, on a worker: the
// message thread goes on at once. The battery report still waits there, twice.
TEST_F (NgimuConnectedGlove, SilentBoardHoldsTheMessageThreadOnlyForTheBatteryReport)
{
    connect();
    board->setSilent ("/glove/left");
    board->setSilent ("/battery/health");
    board->setSilent ("/battery/cycles");
    NoticeRecorder answerer;
    const DialogService::ScopedAnswerer scope (answerer);

    // Bend data keep flowing on the receive thread while the board is asked.
    const auto handledBefore = glove->getNumMessagesHandled();
    BoardStreamer streamer (*board, std::vector<OscMessage> (40, GloveMessages::bend ({0, 0, 0, 0, 0, 0, 0, 0})),
                            100.0);

    const auto asked = board->countReceived ("/glove/left");
    auto start = juce::Time::getMillisecondCounterHiRes();
    glove->detectHand();
    auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    // Asked on the message thread, five unanswered tries could not take less.
    EXPECT_LT (elapsed, 5.0 * network.replyWaitMs - 20.0);
    EXPECT_TRUE (board->waitForReceived ("/glove/left", asked + 5));
    ASSERT_TRUE (pumpUntil ([&] { return answerer.notices.size() == 1; }));
    EXPECT_EQ (answerer.notices[0], "Connection Error: Could not detect which hand");
    EXPECT_TRUE (pumpUntil ([&] { return glove->getNumMessagesHandled() > handledBefore; }));

    start = juce::Time::getMillisecondCounterHiRes();
    const auto data = glove->queryBatteryHealthAndCycles();
    elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_GE (elapsed, 2.0 * network.replyWaitMs - 20.0);
    EXPECT_EQ (data.health, -1.0f);
    EXPECT_EQ (data.chargeCycles, -1.0f);
}

TEST_F (NgimuConnectedGlove, BatteryReportHoldsTheBoardsHealthAndTheLoggedReports)
{
    connect();
    NoticeRecorder answerer;
    const DialogService::ScopedAnswerer scope (answerer);

    // Nothing logged yet: the user is told there is nothing to report.
    glove->queryBatteryAndSaveReport();
    ASSERT_EQ (answerer.notices.size(), 1);
    EXPECT_TRUE (answerer.notices[0].startsWith ("Battery Report: "));

    OscMessage health ("/battery/health");
    health.addFloat (91.0f);
    board->setAnswer ("/battery/health", health);
    board->sendToComputer (GloveMessages::battery (64.0f, 200.0f, 3.8f, -90.0f, false));
    ASSERT_TRUE (pumpUntil ([&] { return glove->getBatteryLog().getSamples().size() == 1; }));

    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    answerer.fileToChoose = folder.getFile().getChildFile ("battery.zip");
    glove->queryBatteryAndSaveReport();

    EXPECT_EQ (answerer.notices.size(), 1);
    ASSERT_TRUE (answerer.fileToChoose.existsAsFile());
    juce::ZipFile zip (answerer.fileToChoose);
    EXPECT_EQ (zip.getNumEntries(), 2);
    EXPECT_EQ (board->countReceived ("/battery/health"), 2u);
    folder.getFile().deleteRecursively();
}

// Over USB: the board is the far end of a pty, speaking SLIP-framed OSC.
TEST (NgimuUsbGlove, ConnectsOverTheSerialPortAndReadsItsStream)
{
    NoticeRecorder quiet;
    const DialogService::ScopedAnswerer scope (quiet);
    FakeSerialNgimuBoard board;
    board.setAnswer ("/glove/left", OscMessage ("/glove/left", false));

    zarvin::test::EngineTestHost host;
    NgimuHelpers::BoardNetwork network;
    network.replyWaitMs = 1000; // a loaded machine can delay the answer to the hand past 200 ms
    network.listSerialPorts = [path = board.getPortPath()] { return std::vector<std::string>{path}; };
    host.boardNetwork = network;
    DeviceManager::getInstance();

    NgimuGloveHelpers::GloveInfo info;
    info.settings.type = 1;
    info.settings.serialPortName = board.getPortPath();
    info.serialNumber = "USB-1";

    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, NgimuGloveIds::deviceType.toString(), nullptr);
    auto glove = std::make_shared<NgimuGlove> (node);
    glove->connectToFoundGlove (info);

    // The serial port reports its state from its own thread: the glove takes it on the message thread.
    EXPECT_TRUE (pumpUntil ([&] { return (int) glove->getConnectionState().getValue() == 2; }));
    EXPECT_EQ ((int) glove->getTree()[NgimuGloveIds::ConnectionType], 1);
    EXPECT_TRUE (pumpUntil ([&] { return glove->getHandLetter() == 'R'; }));
    EXPECT_TRUE (pumpUntil ([&] { return board.countReceived ("/glove/led/flash") == 1; }));

    const auto before = glove->getNumMessagesHandled();
    board.sendToComputer (GloveMessages::bend ({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}));
    ASSERT_TRUE (pumpUntil ([&] { return glove->getNumMessagesHandled() > before; }));
    EXPECT_FLOAT_EQ (glove->getInput (NgimuGlove::firstFlexInput)->getValue(), 0.8f);

    // The tile's connection button: the transport closes, the state follows.
    glove->disconnect();
    EXPECT_TRUE (pumpUntil ([&] { return (int) glove->getConnectionState().getValue() == 0; }));

    // A state the previous link posted from its thread arrives after the next link
    // failed: the failure stands.
    glove->connectToFoundGlove (info);
    NgimuHelpers::ConnectionSettings missing;
    missing.type = 1;
    missing.serialPortName = "/nonexistent/ttyACM9";
    glove->connectToGlove (missing);
    ASSERT_TRUE (pumpUntil ([] { return BackgroundWork::getNumJobs() == 0; }));
    pumpFor (200);
    EXPECT_EQ ((int) glove->getConnectionState().getValue(), 0);

    glove.reset();
    pumpFor (20);
    DeviceManager::deleteInstance();
    pumpFor (5);
    host.boardNetwork.reset();
}

//==============================================================================
// A project may bring a glove with thousands of posture examples: they train on a
// worker while the window answers and the glove works, and the model is handed
// back only to a glove that is still there.

namespace
{
/** A glove node carrying n examples of nine postures held loosely (they overlap,
    as a careless recording does, and take long to train), as a project stores them. */
juce::ValueTree gloveNodeWithPostures (int n)
{
    juce::Random random (5);
    PostureClassifier source (8, nullptr);
    juce::Array<float> frame;
    frame.resize (8);

    for (int i = 0; i < n; ++i)
    {
        const int posture = i % 9;

        for (int f = 0; f < 8; ++f)
            frame.set (f, 0.05f * (float) posture + random.nextFloat());

        source.setFeatures (frame);
        source.addExample (posture);
    }

    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, NgimuGloveIds::deviceType.toString(), nullptr);
    node.setProperty (NgimuGloveIds::Hand, 1, nullptr);
    node.setProperty (NgimuGloveIds::PostureTrainingSet, source.getTrainingSet(), nullptr);
    return node;
}
} // namespace

TEST_F (NgimuConnectedGlove, FiveThousandPostureExamplesTrainWhileTheGloveWorks)
{
    const auto node = gloveNodeWithPostures (PatternClassifier::maxExamplesRead);
    const auto stored = node[NgimuGloveIds::PostureTrainingSet].toString();

    const auto start = juce::Time::getMillisecondCounterHiRes();
    glove = std::make_shared<NgimuGlove> (node);
    const auto built = juce::Time::getMillisecondCounterHiRes() - start;
    auto& classifier = glove->getPostureClassifier();

    // Built from its node, the glove has its examples at once and trains on a worker:
    // trained on the message thread, it was trained by now.
    EXPECT_EQ (classifier.getNumExamples(), PatternClassifier::maxExamplesRead);
    EXPECT_TRUE (classifier.isTraining());
    EXPECT_FALSE (classifier.isTrained());
    MessageLoopGaps gaps;

    // Meanwhile it connects, and its inputs follow the board's stream.
    settings.receivePort = 0;
    glove->connectToGlove (settings);
    ASSERT_TRUE (pumpUntil ([&] { return glove->getBoard()->isEchoTimerRunning(); }));
    BoardStreamer streamer (*board, std::vector<OscMessage> (400, GloveMessages::bend ({0.6f, 0, 0, 0, 0, 0, 0, 0})),
                            100.0);
    ASSERT_TRUE (pumpUntil (
        [&] { return std::abs (glove->getInput (NgimuGlove::firstFlexInput + 7)->getValue() - 0.6f) < 1.0e-6f; }));
    const bool streamedWhileTraining = classifier.isTraining();

    ASSERT_TRUE (pumpUntil ([&] { return classifier.isTrained(); }, 120000));
    const auto trainedAfter = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_EQ (classifier.getNumUntrainedExamples(), 0);
    EXPECT_EQ (glove->getTree()[NgimuGloveIds::PostureTrainingSet].toString(), stored);

    // The training held the message thread for seconds (6 s in a sanitizer build);
    // the bound leaves room for a loaded machine.
    EXPECT_LT (gaps.getLongestGapMs(), 2000.0);
    std::cout << "the glove was built in " << juce::String (built, 0) << " ms; longest message-loop gap while "
              << PatternClassifier::maxExamplesRead << " examples trained: " << juce::String (gaps.getLongestGapMs(), 1)
              << " ms; the model was in place after " << juce::String (trainedAfter, 0) << " ms; values arrived "
              << (streamedWhileTraining ? "while" : "after") << " it trained" << std::endl;
}

TEST_F (NgimuConnectedGlove, AGloveGoneWhileItsPosturesTrainIsLeftAlone)
{
    auto node = gloveNodeWithPostures (PatternClassifier::maxExamplesRead);
    const auto stored = node[NgimuGloveIds::PostureTrainingSet].toString();

    glove = std::make_shared<NgimuGlove> (node);
    ASSERT_TRUE (glove->getPostureClassifier().isTraining());
    glove.reset();

    // The worker finishes its model and finds no glove to hand it to.
    ASSERT_TRUE (pumpUntil ([] { return BackgroundWork::getNumJobs() == 0; }, 120000));
    pumpFor (200);
    EXPECT_EQ (node[NgimuGloveIds::PostureTrainingSet].toString(), stored);
}
