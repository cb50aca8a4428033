// The suit device made by the device manager, talking to a fake streamer on
// 127.0.0.1 over real UDP sockets: the handshake, the reply, the frames and
// their values on the "DeviceManager" thread, the time-out, and the datagrams
// that must change nothing.

#include "FakeXsensSuit.h"
#include "devices/DeviceManagerFixture.h"
#include "inputdevices/XsensController.h"
#include "inputdevices/XsensIds.h"
#include "platform/RuntimeEnvironment.h"
#include "support/EngineTestHost.h"

#include <cmath>
#include <map>
#include <mutex>
#include <thread>

using namespace zarvin::test;

namespace
{
constexpr int suitId = 31313;
constexpr int replyOffset = 5;
// Timers keep their own clock, a little ahead of the millisecond counter.
constexpr juce::uint32 timeoutAsTimersMeasureIt = XsensController::connectTimeoutMs - 100;

/** Records, on the "DeviceManager" thread, the last value of every input it hears. */
struct InputRecorder : DeviceInput::Listener
{
    void deviceInputReceived (int, const juce::String& identifier, const DeviceInputValue& value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        last[identifier] = value.value;
        ++count;
    }

    void deviceInputRemoved (int) override { ++removals; }
    void deviceInputsChanged() override {}

    bool has (const juce::String& input) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return last.count (input) != 0;
    }

    float get (const juce::String& input) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = last.find (input);
        return found != last.end() ? found->second : -1000.0f;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        last.clear();
    }

    mutable std::mutex mutex;
    std::map<juce::String, float> last;
    std::atomic<int> count{0}, removals{0};
};

/** A pose whose values are easy to tell apart: every segment somewhere else,
    the hips turned a quarter about y, the neck bowed, the left hand bent. */
SuitFrame knownPose()
{
    SuitFrame frame;
    for (size_t k = 0; k < frame.records.size(); ++k)
        frame.records[k].position = {0.5f + 0.03f * float (k), 1.0f - 0.04f * float (k), -0.2f + 0.01f * float (k)};

    frame.records[0].orientation = {0x0000, 0x39a8, 0x0000, 0x39a8}; // (0, 0.707, 0, 0.707)
    frame.records[9].orientation = {0x3424, 0x0000, 0x0000, 0x3bba}; // (0.2588, 0, 0, 0.9658)
    frame.records[17].orientation = {0x0000, 0x3424, 0x0000, 0x3bba};
    frame.records[18].orientation = {0x0001, 0x8000, 0x03ff, 0x3c00}; // subnormals and a negative zero
    return frame;
}

/** A standing body, every orientation identity, or the same with the left foot raised. */
SuitFrame standing (bool leftFootRaised)
{
    SuitFrame frame;
    for (size_t k = 0; k < frame.records.size(); ++k)
        frame.records[k].position = {0.1f * float (k % 4), 1.0f - 0.04f * float (k), 0.01f * float (k)};

    if (leftFootRaised)
    {
        frame.records[3].position[1] += 0.3f;
        frame.records[5].position[1] += 0.6f;
        frame.records[5].position[2] += 0.4f;
    }
    return frame;
}

struct SuitLink : DeviceManagerFixture
{
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        ASSERT_TRUE (streamer.isBound());
        receivePort = findFreePortWithOffset (replyOffset);
        ASSERT_GT (receivePort, 0);

        XsensController::registerDeviceType();
        host.xsensLinkPorts = XsensLinkPorts{streamer.getPort(), receivePort};
    }

    void TearDown() override
    {
        // The manager's thread must stop calling the recorder before the members go.
        DeviceManager::deleteInstance();
        pumpFor (5);
        host.xsensLinkPorts.reset();
    }

    std::shared_ptr<XsensController> addSuit()
    {
        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, XsensIds::deviceType.toString(), nullptr);
        node.setProperty (DeviceIds::DeviceUniqueId, suitId, nullptr);
        manager->createDevice (node);
        EXPECT_TRUE (pumpUntil ([&] { return manager->getDevice (suitId) != nullptr; }));
        return std::dynamic_pointer_cast<XsensController> (manager->getDevice (suitId));
    }

    static int stateOf (XsensController& suit) { return (int) suit.getConnectionState().getValue(); }

    /** The streamer answers with the offset; the suit ends connected. */
    std::shared_ptr<XsensController> connectedSuit (int offset = replyOffset)
    {
        auto suit = addSuit();
        if (suit == nullptr)
            return nullptr;

        streamer.answerHandshakes (receivePort, offset);
        suit->startHandshake();
        EXPECT_TRUE (pumpUntil ([&] { return stateOf (*suit) == 1; }));
        return suit;
    }

    /** Connected, with the recorder on every input. */
    std::shared_ptr<XsensController> heardSuit()
    {
        auto suit = connectedSuit();
        if (suit != nullptr)
            listenToEveryInput (*suit);
        return suit;
    }

    int streamPort() const { return receivePort + replyOffset; }

    void listenToEveryInput (XsensController& suit)
    {
        for (int i = 0; i < suit.getNumInputs(); ++i)
            manager->addInputListenerOnDeviceThread (suitId, suit.getInput (i)->name, &recorder);
        ASSERT_TRUE (runOnDeviceThread ([] {})); // the listeners are in
    }

    /** Waits until every value queued so far reached the listeners: a job runs
        before the pass's drain, so the second job's pass comes after a full drain. */
    void settle()
    {
        ASSERT_TRUE (runOnDeviceThread ([] {}));
        ASSERT_TRUE (runOnDeviceThread ([] {}));
    }

    /** Sends frames until the device has taken `frames` more of them. */
    bool deliver (XsensController& suit, const std::vector<uint8_t>& bytes, int port, uint32_t frames = 1)
    {
        const auto target = suit.getNumFramesReceived() + frames;
        for (uint32_t i = 0; i < frames; ++i)
            streamer.send (bytes, port);
        return pumpUntil ([&] { return suit.getNumFramesReceived() >= target; });
    }

    /** Sends datagrams, then a marker frame, and waits until the marker was taken:
        the datagrams before it were read by then. */
    void sendThenMark (XsensController& suit, const std::vector<std::vector<uint8_t>>& datagrams, int port)
    {
        for (const auto& d : datagrams)
            streamer.send (d, port);
        ASSERT_TRUE (deliver (suit, knownPose().encode(), port));
    }

    FakeXsensSuit streamer;
    int receivePort = -1;
    InputRecorder recorder;
};
} // namespace

TEST_F (SuitLink, TheFactoryMakesTheSuitWhichWaitsForItsButton)
{
    auto suit = addSuit();
    ASSERT_NE (suit, nullptr);
    EXPECT_EQ (DeviceManager::getDeviceTypeDisplayName ("XsensSuitDevice"), "Xsens");
    EXPECT_EQ (suit->getTree()[DeviceIds::UserDeviceName].toString(), "Xsens");

    pumpFor (300);
    EXPECT_EQ (stateOf (*suit), 0);
    EXPECT_EQ (suit->getReceivePort(), -1);
    EXPECT_FALSE (suit->isReceiving());
    EXPECT_EQ (streamer.getNumHandshakes(), 0);
}

TEST_F (SuitLink, TheHandshakeIsBroadcastToLoopbackAndTheReplyMovesTheSocket)
{
    auto suit = addSuit();
    ASSERT_NE (suit, nullptr);

    suit->startHandshake();
    EXPECT_EQ (stateOf (*suit), 3);
    EXPECT_EQ (suit->getReceivePort(), receivePort);
    EXPECT_TRUE (suit->isReceiving());

    // Sent to 255.255.255.255, the handshake arrived on 127.0.0.1.
    ASSERT_TRUE (pumpUntil ([&] { return streamer.getNumHandshakes() == 1; }));
    const auto expected = XsensFrame::makeHandshake();
    EXPECT_EQ (streamer.received().front(), std::vector<uint8_t> (expected.begin(), expected.end()));

    // The reply names its port offset; the suit listens there from then on.
    streamer.send (FakeXsensSuit::makeReply (replyOffset, 8), receivePort);
    ASSERT_TRUE (pumpUntil ([&] { return stateOf (*suit) == 1; }));
    EXPECT_EQ (suit->getReceivePort(), receivePort + replyOffset);
    EXPECT_TRUE (suit->isReceiving());

    // The old port is free again.
    zarvin::platform::UdpSocket probe;
    EXPECT_TRUE (probe.bindToPort (receivePort));
}

TEST_F (SuitLink, AKnownPoseReachesTheDeviceManagerThreadAsTheFormulasGiveIt)
{
    auto suit = heardSuit();
    ASSERT_NE (suit, nullptr);

    const auto frame = knownPose();
    ASSERT_TRUE (deliver (*suit, frame.encode(), streamPort()));
    settle();

    // What the body formulas give for the same records, decoded independently of the device.
    XsensSegmentRecord records[XsensFrame::numRecords];
    for (size_t k = 0; k < frame.records.size(); ++k)
    {
        const auto& r = frame.records[k];
        records[k].orientation = {r.orientation[0], r.orientation[1], r.orientation[2], r.orientation[3]};
        for (int i = 0; i < 3; ++i)
            records[k].position[i] = r.position[(size_t) i];
    }
    XsensBody::Pose pose;
    pose.update (records);

    for (int k = 0; k < 23; ++k)
    {
        const char* segment = XsensBody::segmentNames[(size_t) k];
        SCOPED_TRACE (segment);
        EXPECT_EQ (recorder.get (XsensIds::positionInput (segment, 0)), pose.positions[(size_t) k].x);
        EXPECT_EQ (recorder.get (XsensIds::positionInput (segment, 1)), pose.positions[(size_t) k].y);
        EXPECT_EQ (recorder.get (XsensIds::positionInput (segment, 2)), pose.positions[(size_t) k].z);
    }
    EXPECT_EQ (recorder.get ("HandsDistance"), pose.handsDistance);
    EXPECT_EQ (recorder.get ("HeadAngle"), pose.headAngle);
    EXPECT_EQ (recorder.get ("LeftHandAngle"), pose.leftHandAngle);
    EXPECT_EQ (recorder.get ("RightHandAngle"), pose.rightHandAngle);

    // Spot checks against the geometry: the hips turned 90° about y put an
    // offset along +x onto +z; the left hand bent 30° about y against its lower arm.
    const float dx = 0.03f * 17, dy = -0.04f * 17, dz = 0.01f * 17;
    EXPECT_NEAR (recorder.get ("LeftHandXPostion"), -dz, 2.0e-3f);
    EXPECT_NEAR (recorder.get ("LeftHandYPostion"), -dy, 2.0e-3f);
    EXPECT_NEAR (recorder.get ("LeftHandZPostion"), dx, 2.0e-3f);
    EXPECT_NEAR (recorder.get ("LeftHandAngle"), (90.0f - 30.0f) / 180.0f, 1.0e-3f);
    EXPECT_NEAR (recorder.get ("RightHandAngle"), 0.5f, 1.0e-3f);

    // Nothing of the Jaw, and no posture without a trained model.
    EXPECT_FALSE (recorder.has ("JawXPostion"));
    EXPECT_FALSE (recorder.has ("LowerBodyPosture1"));
}

TEST_F (SuitLink, DatagramsThatAreNotFramesOfTheStreamerChangeNothing)
{
    auto suit = heardSuit();
    ASSERT_NE (suit, nullptr);
    const int port = streamPort();

    ASSERT_TRUE (deliver (*suit, knownPose().encode(), port));
    ASSERT_TRUE (pumpUntil ([&] { return recorder.has ("HipsXPostion"); }));
    const auto framesBefore = suit->getNumFramesReceived();
    const auto droppedBefore = suit->getNumDroppedDatagrams();

    // Other lengths, short replies and replies nobody waits for.
    auto shortFrame = knownPose().encode();
    shortFrame.resize (1375);
    auto longFrame = knownPose().encode();
    longFrame.push_back (0);
    const std::vector<std::vector<uint8_t>> strays{shortFrame,
                                                   longFrame,
                                                   FakeXsensSuit::makeReply (7, 7),
                                                   FakeXsensSuit::makeReply (7, 8),
                                                   std::vector<uint8_t> (600, 0xff),
                                                   {0x01}};

    sendThenMark (*suit, strays, port);
    pumpFor (50);                                               // a reply taken up would have been posted by now
    EXPECT_EQ (suit->getNumFramesReceived(), framesBefore + 1); // the marker alone
    EXPECT_EQ (suit->getNumDroppedDatagrams(), droppedBefore + (uint32_t) strays.size());
    EXPECT_EQ (suit->getReceivePort(), port); // the stray reply moved nothing
    EXPECT_EQ (stateOf (*suit), 1);

    // Frames from any other address are not the streamer's.
    settle();
    recorder.clear();
    juce::DatagramSocket intruder (false);
    ASSERT_TRUE (intruder.bindToPort (0, "127.0.0.3"));
    auto hostile = knownPose();
    hostile.records[17].position = {99.0f, 99.0f, 99.0f};
    const auto hostileBytes = hostile.encode();
    for (int i = 0; i < 3; ++i)
        intruder.write ("127.0.0.1", port, hostileBytes.data(), (int) hostileBytes.size());
    ASSERT_TRUE (pumpUntil ([&] { return suit->getNumDroppedDatagrams() == droppedBefore + strays.size() + 3; }));
    EXPECT_EQ (suit->getNumFramesReceived(), framesBefore + 1);
    settle();
    EXPECT_FALSE (recorder.has ("LeftHandXPostion"));
}

TEST_F (SuitLink, OnlyTheLengthMakesAFrameAndHeaderAndTailAreNotRead)
{
    auto suit = heardSuit();
    ASSERT_NE (suit, nullptr);
    const int port = streamPort();

    ASSERT_TRUE (deliver (*suit, knownPose().encode(), port));
    settle();
    const auto plain = recorder.last;

    // A frame that begins with "reply" is still a frame; other header and tail bytes change nothing.
    auto changed = knownPose();
    changed.header = {'r', 'e', 'p', 'l', 'y', 0, 9, 0};
    changed.tailFill = 0xa5;
    recorder.clear();
    ASSERT_TRUE (deliver (*suit, changed.encode(), port));
    settle();
    pumpFor (50);
    EXPECT_EQ (suit->getReceivePort(), port);
    const std::lock_guard<std::mutex> lock (recorder.mutex);
    EXPECT_EQ (recorder.last, plain);
}

TEST_F (SuitLink, HostileHalvesAndPositionsArePassedOnWithoutHarm)
{
    auto suit = heardSuit();
    ASSERT_NE (suit, nullptr);
    const int port = streamPort();

    // NaN and infinite halves, huge and non-finite positions, and random bytes.
    auto frame = knownPose();
    frame.records[0].orientation = {0x7c00, 0xfc00, 0x7e01, 0x0001};
    frame.records[5].position = {std::numeric_limits<float>::quiet_NaN(), 3.0e38f,
                                 -std::numeric_limits<float>::infinity()};
    ASSERT_TRUE (deliver (*suit, frame.encode(), port));

    juce::Random random (7);
    std::vector<uint8_t> noise (XsensFrame::frameSize);
    for (int i = 0; i < 20; ++i)
    {
        for (auto& byte : noise)
            byte = (uint8_t) random.nextInt (256);
        ASSERT_TRUE (deliver (*suit, noise, port));
    }

    settle();
    EXPECT_TRUE (recorder.has ("RightHandAngle"));
    EXPECT_EQ (stateOf (*suit), 1);
    EXPECT_EQ (suit->getNumFramesReceived(), 21u);
}

TEST_F (SuitLink, AcceptedFramesAloneAreCountedInThePacketRate)
{
    auto suit = connectedSuit();
    ASSERT_NE (suit, nullptr);
    const int port = receivePort + replyOffset;
    auto& analyser = suit->getConnectionAnalyser();
    ASSERT_EQ (analyser.getNumStreams(), 1);
    EXPECT_EQ (analyser.getStream (0)->getName(), "Packet Rate");

    // No message loop runs from here on, so the analyser's own timer cannot sample in between.
    const auto second = juce::Time::getHighResolutionTicksPerSecond();
    const auto start = juce::Time::getHighResolutionTicks();
    analyser.sampleAt (start, 0);
    analyser.sampleAt (start + second, 1000); // whatever came before is taken out

    auto shortFrame = knownPose().encode();
    shortFrame.pop_back();
    for (int i = 0; i < 4; ++i)
    {
        streamer.send (knownPose().encode(), port);
        streamer.send (shortFrame, port);
    }
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (suit->getNumDroppedDatagrams() < 4 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    ASSERT_EQ (suit->getNumDroppedDatagrams(), 4u);

    analyser.sampleAt (start + 2 * second, 2000);
    EXPECT_FLOAT_EQ (analyser.getStream (0)->getRate(), 4.0f);
}

TEST_F (SuitLink, AReplyWhosePortCannotBeBoundLeavesTheTimeOutToGiveUp)
{
    auto suit = addSuit();
    ASSERT_NE (suit, nullptr);

    zarvin::platform::UdpSocket occupant;
    ASSERT_TRUE (occupant.bindToPort (receivePort + replyOffset));

    streamer.answerHandshakes (receivePort, replyOffset);
    const auto pressed = juce::Time::getMillisecondCounter();
    suit->startHandshake();

    // The reply was taken: the old socket went, the new one could not be bound.
    ASSERT_TRUE (pumpUntil ([&] { return !suit->isReceiving(); }));
    EXPECT_EQ (suit->getReceivePort(), -1);
    EXPECT_EQ (stateOf (*suit), 3);

    ASSERT_TRUE (pumpUntil ([&] { return stateOf (*suit) == 0; }, 8000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - pressed, timeoutAsTimersMeasureIt);
}

TEST_F (SuitLink, WithoutAStreamerTheStateFallsBackAfterThreeSecondsCountedFromTheLastPressAndALateReplyConnects)
{
    auto suit = addSuit();
    ASSERT_NE (suit, nullptr);

    const auto first = juce::Time::getMillisecondCounter();
    suit->startHandshake();
    EXPECT_EQ (stateOf (*suit), 3);
    pumpFor (1000);
    EXPECT_EQ (stateOf (*suit), 3);

    const auto second = juce::Time::getMillisecondCounter();
    suit->startHandshake(); // the time-out starts again

    // Past the first press's time-out, before the second's: still connecting.
    while (juce::Time::getMillisecondCounter() < first + XsensController::connectTimeoutMs + 300 &&
           juce::Time::getMillisecondCounter() < second + XsensController::connectTimeoutMs - 200)
        pumpFor (20);
    if (juce::Time::getMillisecondCounter() < second + XsensController::connectTimeoutMs)
        EXPECT_EQ (stateOf (*suit), 3);

    ASSERT_TRUE (pumpUntil ([&] { return stateOf (*suit) == 0; }, 8000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - second, timeoutAsTimersMeasureIt);
    EXPECT_EQ (streamer.getNumHandshakes(), 2);

    // The request still stands: a late reply to it connects.
    EXPECT_EQ (suit->getReceivePort(), receivePort);
    streamer.send (FakeXsensSuit::makeReply (replyOffset, 8), receivePort);
    ASSERT_TRUE (pumpUntil ([&] { return stateOf (*suit) == 1; }));
    EXPECT_EQ (suit->getReceivePort(), streamPort());

    // Connected, it takes no further reply.
    const auto dropped = suit->getNumDroppedDatagrams();
    streamer.send (FakeXsensSuit::makeReply (replyOffset + 1, 8), streamPort());
    ASSERT_TRUE (pumpUntil ([&] { return suit->getNumDroppedDatagrams() > dropped; }));
    EXPECT_EQ (suit->getReceivePort(), streamPort());
}

TEST_F (SuitLink, OnlyAReplyFromWhereTheHandshakeWentIsTaken)
{
    auto suit = addSuit();
    ASSERT_NE (suit, nullptr);
    suit->startHandshake();
    ASSERT_TRUE (pumpUntil ([&] { return streamer.getNumHandshakes() == 1; }));

    // In loopback-only runs the broadcast goes to 127.0.0.1 alone: 127.0.0.3 was never asked.
    juce::DatagramSocket intruder (false);
    ASSERT_TRUE (intruder.bindToPort (0, "127.0.0.3"));
    const auto reply = FakeXsensSuit::makeReply (replyOffset, 8);
    for (int i = 0; i < 3; ++i)
        intruder.write ("127.0.0.1", receivePort, reply.data(), (int) reply.size());
    ASSERT_TRUE (pumpUntil ([&] { return suit->getNumDroppedDatagrams() == 3; }));
    pumpFor (50); // a reply taken up would have been posted by now
    EXPECT_EQ (stateOf (*suit), 3);
    EXPECT_EQ (suit->getReceivePort(), receivePort);

    // Its frames are not taken either; the asked streamer's reply connects.
    streamer.send (reply, receivePort);
    ASSERT_TRUE (pumpUntil ([&] { return stateOf (*suit) == 1; }));
    EXPECT_EQ (suit->getReceivePort(), streamPort());

    const auto frame = knownPose().encode();
    intruder.write ("127.0.0.1", streamPort(), frame.data(), (int) frame.size());
    ASSERT_TRUE (pumpUntil ([&] { return suit->getNumDroppedDatagrams() == 4; }));
    EXPECT_EQ (suit->getNumFramesReceived(), 0u);
    EXPECT_TRUE (suit->isRepliedToFrom (0x7f000001));
    EXPECT_FALSE (suit->isRepliedToFrom (0x7f000003));
}

TEST_F (SuitLink, ConnectedTheStateStaysOneWhenTheStreamStopsAndAnotherPressStartsOver)
{
    auto suit = connectedSuit();
    ASSERT_NE (suit, nullptr);

    // Well past the time-out, the connection holds without any frame.
    pumpFor (XsensController::connectTimeoutMs + 500);
    EXPECT_EQ (stateOf (*suit), 1);

    // Pressed again: connecting on the base port, then connected again through a new reply.
    const int handshakes = streamer.getNumHandshakes();
    streamer.answerHandshakes (receivePort, 0); // offset 0: the base port itself
    suit->startHandshake();
    EXPECT_EQ (stateOf (*suit), 3);
    ASSERT_TRUE (pumpUntil ([&] { return stateOf (*suit) == 1; }));
    EXPECT_EQ (streamer.getNumHandshakes(), handshakes + 1);
    EXPECT_EQ (suit->getReceivePort(), receivePort);

    // Frames arrive on the socket the offset-0 reply bound anew.
    listenToEveryInput (*suit);
    ASSERT_TRUE (deliver (*suit, knownPose().encode(), receivePort));
    settle();
    EXPECT_TRUE (recorder.has ("HeadAngle"));
}

TEST_F (SuitLink, FramesBeforeTheReplyAreNotTaken)
{
    auto suit = addSuit();
    ASSERT_NE (suit, nullptr);
    suit->startHandshake();
    ASSERT_TRUE (pumpUntil ([&] { return streamer.getNumHandshakes() == 1; }));

    streamer.send (knownPose().encode(), receivePort);
    ASSERT_TRUE (pumpUntil ([&] { return suit->getNumDroppedDatagrams() == 1; }));
    EXPECT_EQ (suit->getNumFramesReceived(), 0u);
    EXPECT_EQ (stateOf (*suit), 3);
}

TEST_F (SuitLink, RemovingTheSuitWhileItStreamsStopsItsThreadCleanly)
{
    auto suit = heardSuit();
    ASSERT_NE (suit, nullptr);
    const int port = streamPort();
    std::weak_ptr<Device> weak = suit;
    suit.reset();

    std::atomic<bool> streaming{true};
    std::thread sender (
        [&]
        {
            const auto bytes = knownPose().encode();
            while (streaming)
            {
                streamer.send (bytes, port);
                juce::Thread::sleep (1);
            }
        });

    ASSERT_TRUE (pumpUntil ([&] { return recorder.count > 500; }, 10000));
    manager->removeDevice (suitId);
    ASSERT_TRUE (pumpUntil ([&] { return weak.expired(); }, 10000));
    EXPECT_EQ (recorder.removals, 94);

    // The device goes on the message thread, after the manager let go: then its port is free again.
    EXPECT_TRUE (pumpUntil (
        [port]
        {
            zarvin::platform::UdpSocket probe;
            return probe.bindToPort (port);
        }));
    streaming = false;
    sender.join();
}

TEST_F (SuitLink, PosturesTrainedFromTheLiveStreamAreRecognisedInIt)
{
    auto suit = heardSuit();
    ASSERT_NE (suit, nullptr);
    auto& lower = suit->getLowerBodyClassifier();

    std::atomic<bool> footRaised{false}, streaming{true};
    std::thread sender (
        [&, port = streamPort()]
        {
            const auto down = standing (false).encode(), up = standing (true).encode();
            while (streaming)
            {
                streamer.send (footRaised ? up : down, port);
                juce::Thread::sleep (5); // the streamer's rate
            }
        });

    // The panel records the current features, as the stream sets them, on the message thread.
    auto holdPose = [&] (bool raised)
    {
        footRaised = raised;
        const auto target = suit->getNumFramesReceived() + 5;
        return pumpUntil ([&] { return suit->getNumFramesReceived() >= target; });
    };

    for (int round = 0; round < 4; ++round)
    {
        ASSERT_TRUE (holdPose (false));
        lower.addExample (0);
        ASSERT_TRUE (holdPose (true));
        lower.addExample (4);
        lower.train(); // while frames keep coming
    }
    EXPECT_EQ (lower.getNumExamples(), 8);

    // Read from the inputs themselves: on a loaded machine the stream may fill
    // the device's queue, which then drops values before the manager's thread sees them.
    auto only = [&] (int index)
    {
        for (int i = 0; i < 9; ++i)
        {
            const auto* input = suit->getInput (suit->getInputIndex (XsensIds::lowerBodyPostureInput (i)));
            if (input->getValue() != (i == index ? 1.0f : 0.0f))
                return false;
        }
        return true;
    };

    footRaised = true;
    EXPECT_TRUE (pumpUntil ([&] { return only (4); }));
    footRaised = false;
    EXPECT_TRUE (pumpUntil ([&] { return only (0); }));
    EXPECT_FALSE (suit->getUpperBodyClassifier().isTrained());
    EXPECT_FALSE (recorder.has ("UpperBodyPosture1"));

    streaming = false;
    sender.join();
}
