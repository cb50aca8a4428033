// A glove on the network, found by discovery, made by the device manager from its
// node, streaming at the board's rate into a mapping of the current scene.

#include "FakeNgimuBoard.h"
#include "SceneTestFixture.h"
#include "core/DialogService.h"
#include "gloves/DeviceOutputValue.h"
#include "gloves/NgimuDiscoverer.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveIds.h"
#include "motion/OrientationProcessor.h"
#include "platform/RuntimeEnvironment.h"
#include "support/EngineTestHost.h"

#include <cmath>

using namespace zarvin::test;

namespace
{
// The device node, the mapping inputs and the feedback output all refer to the glove by this id,
// so they must agree on it.
constexpr int gloveId = 20002;

/** The hand's matrix as the glove must build it from a quaternion (right glove). */
Matrix3 rightHandMatrix (float w, float x, float y, float z)
{
    // The rotation matrix of a unit quaternion with some signs turned. For no rotation, (1, 0, 0,
    // 0), the diagonal is -1, -1, 1 and the rest is zero. Writing it out here keeps the expected
    // values independent of the glove's own conversion.
    Matrix3 m;
    m.set (-(2 * w * w - 1 + 2 * x * x), -2 * (x * y + w * z), 2 * (x * z - w * y), //
           -2 * (x * y - w * z), -(2 * w * w - 1 + 2 * y * y), 2 * (y * z + w * x), //
           -2 * (x * z + w * y), -2 * (y * z - w * x), 2 * w * w - 1 + 2 * z * z);
    return m;
}

struct Quaternion
{
    float w, x, y, z;
};

/** A rotation of angle radians about a unit axis. */
Quaternion about (float angle, float ax, float ay, float az)
{
    // A quaternion holds half the angle: 0.8 radians about y gives about (0.921, 0, 0.389, 0). The
    // axis must have length one, or the result is not a unit quaternion and the matrix above is no
    // rotation.
    const float s = std::sin (angle / 2);
    return {std::cos (angle / 2), s * ax, s * ay, s * az};
}

// Joins two fakes to the real device manager and scene: boards answers the discovery, and
// setup.board is the board the glove then talks to. The host's glove finder, set in SetUp, runs a
// real scan and hands its first result to the glove, so a test need only call startGlove() and
// pump until the connection state changes.
struct NgimuGloveEndToEnd : SceneTest
{
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        const auto ports = findFreeUdpPorts (2);
        network.ahoyPort = ports[0];
        network.ahoyAnswerPort = ports[1];
        // A board is told to send to this base plus the last byte of its address: with the usual
        // 8000, a board ending in .37 gets 8037. Subtracting the byte makes the sum come out at
        // the port the setup reserved.
        network.retargetBasePort = setup.computerPort - UdpBoardSetup::boardLastByte;
        // A board's answers are awaited a second per try: a loaded machine can delay
        // them past the board protocol's 200 ms, and these tests are not about that.
        network.replyWaitMs = 1000;

        boards = std::make_unique<FakeBoardNetwork> (network.ahoyPort, network.ahoyAnswerPort);
        // Announces the port of setup.board, so the discovered settings lead the glove to that
        // board.
        boards->addBoard (UdpBoardSetup::boardAddress, 8037, setup.board->getBoardPort(), "NGIMU 0037");
        setup.board->setAnswer ("/glove/left", OscMessage ("/glove/left", false)); // a right glove

        // The manager makes the glove from the type named in its node, so the type must be
        // registered before createDevice().
        NgimuGlove::registerDeviceType();
        host.boardNetwork = network;
        host.gloveFinder = (
            [this] (NgimuGlove& glove)
            {
                // Kept by the fixture and also by the timer's lambda, so the scan lives until its
                // result is read even if another search replaces the member.
                discoverer = NgimuHelpers::Discoverer::create (network);
                const int waitMs = discoverer->scanNetwork();
                // The glove may be destroyed before the scan is over. A weak pointer lets the
                // timer notice this without keeping the glove alive.
                std::weak_ptr<Device> weak = glove.weak_from_this();

                juce::Timer::callAfterDelay (waitMs,
                                             [weak, found = discoverer]
                                             {
                                                 auto device = weak.lock();
                                                 if (device == nullptr)
                                                     return;

                                                 // The weak pointer is to the base class; the cast is
                                                 // valid because it was taken from an NgimuGlove.
                                                 auto& g = static_cast<NgimuGlove&> (*device);
                                                 if (found->getFoundBoards().empty())
                                                     g.gloveNotFound();
                                                 else
                                                 {
                                                     NgimuGloveHelpers::GloveInfo info;
                                                     // The first board to answer is taken; the list was
                                                     // checked for being empty just above.
                                                     info.settings = found->getFoundBoards().front();
                                                     // Made up here and not asked of the board, so
                                                     // finding it in the node later shows that the glove
                                                     // stores what the finder gives it.
                                                     info.serialNumber = "0037-TEST";
                                                     g.connectToFoundGlove (info);
                                                 }
                                             });
            });
    }

    void TearDown() override
    {
        // The finder captures this fixture, and the host is not a member of this struct, so the
        // finder must be gone before the members it uses are destroyed.
        host.gloveFinder = {};
        host.boardNetwork.reset();
    }

    // Returns as soon as the manager has the glove, which is usually still searching for its board
    // then. The result is null if no glove of this type was made, so callers check it first.
    std::shared_ptr<NgimuGlove> startGlove()
    {
        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, NgimuGloveIds::deviceType.toString(), nullptr);
        node.setProperty (DeviceIds::DeviceUniqueId, gloveId, nullptr);
        deviceNodes.add (node);
        manager->createDevice (node);
        EXPECT_TRUE (pumpUntil ([&] { return manager->getDevice (gloveId) != nullptr; }));
        return std::dynamic_pointer_cast<NgimuGlove> (manager->getDevice (gloveId));
    }

    // Looks the device up and uses it without a check, so it may be called only after startGlove()
    // has succeeded.
    float input (const char* id) const
    {
        auto glove = manager->getDevice (gloveId);
        return glove->getInput (glove->getInputIndex (id))->getValue();
    }

    ScopedAdapters adapters{{"127.0.0.1", "192.168.1.20"}};
    UdpBoardSetup setup{"NGIMU 0037"};
    NgimuHelpers::BoardNetwork network;
    std::unique_ptr<FakeBoardNetwork> boards;
    std::shared_ptr<NgimuHelpers::Discoverer> discoverer;

    // A slow answer on a loaded machine may make the glove say it found no hand: never in a window.
    struct QuietDialogs : DialogService::Answerer
    {
        int answerQuestion (const DialogService::Question&) override { return 0; }
    } quietDialogs;
    // Declared after quietDialogs, so it is destroyed first and the answerer is withdrawn while it
    // still exists.
    DialogService::ScopedAnswerer dialogScope{quietDialogs};
};
} // namespace

TEST_F (NgimuGloveEndToEnd, FoundGloveStreamsIntoASceneMapping)
{
    auto glove = startGlove();
    ASSERT_NE (glove, nullptr);
    // State 1 is connected; the last two tests also meet 3, while searching, and 0, disconnected.
    ASSERT_TRUE (pumpUntil ([&] { return (int) glove->getConnectionState().getValue() == 1; }, 20000));
    ASSERT_TRUE (pumpUntil ([&] { return glove->getHandLetter() == 'R'; }));
    EXPECT_EQ (glove->getTree()[NgimuGloveIds::SerialNumber].toString(), "0037-TEST"); // preferred next time
    EXPECT_EQ ((int) glove->getTree()[NgimuGloveIds::ConnectionType], 0);              // over Wi-Fi
    EXPECT_EQ (glove->getGloveInfo().settings.name, "NGIMU 0037");
    const auto port = setup.board->getReceived ("/wifi/send/port");
    ASSERT_FALSE (port.empty()); // retargeted to this computer's port for its address
    // Compares the raw bytes, so the address, the type tag and the integer's encoding must all be
    // exact.
    EXPECT_EQ (port[0].bytes, OscBytes().string ("/wifi/send/port").string (",i").int32 (setup.computerPort).bytes);

    // A scene whose one mapping takes the glove's pitch.
    auto sceneNode = makeSceneNode();
    auto& scene = makeScene (sceneNode);
    scene.setActive (true);
    auto output = makeMappingOutputNode (1);
    // A fixed id, so that Scene::connect below can name this output.
    output.setProperty (ModelIds::UniqueId, (juce::int64) 4242, nullptr);
    list (sceneNode, ModelIds::MAPPINGOUTPUTLIST).appendChild (output, nullptr);
    auto mappingInput = makeMappingInputNode();
    InputCombination::addInput (mappingInput.getOrCreateChildWithName (ModelIds::INPUTCOMBINATION, nullptr), gloveId,
                                NgimuGloveIds::deviceType.toString(), "Pitch", toInt (InputType::movement));
    list (sceneNode, ModelIds::MAPPINGINPUTLIST).appendChild (mappingInput, nullptr);
    Scene::connect (sceneNode, idOf (mappingInput), 4242, 0, nullptr);
    sync();
    // Throws away what setting up the scene put out; the count of values at the end must cover the
    // stream alone.
    log.take();

    // Two seconds of the board's stream at 100 messages a second: quaternion, sensors,
    // bend, button and battery in turn. The pitch falls with every quaternion.
    constexpr int rounds = 40;
    std::vector<OscMessage> stream;
    std::vector<Quaternion> sent;
    for (int i = 0; i < rounds; ++i)
    {
        // The angle runs from -0.6 to 0.375 radians without repeating, so every quaternion changes
        // the pitch and the mapping has a new value to send each time.
        const auto q = about (-0.6f + 0.025f * (float) i, 0.0f, 1.0f, 0.0f);
        sent.push_back (q);
        stream.push_back (GloveMessages::quaternion (q.w, q.x, q.y, q.z));
        stream.push_back (GloveMessages::sensors ({0.5f, -0.25f, 0.125f, 0.0f, 0.0f, 1.0f, 0.3f, 0.2f, 0.1f}));
        const float b = 0.01f * (float) i;
        stream.push_back (
            GloveMessages::bend ({b, b + 0.1f, b + 0.2f, b + 0.3f, b + 0.4f, b + 0.5f, b + 0.6f, b + 0.7f}));
        // Even rounds press and odd ones release, so round 39 ends with a release.
        stream.push_back (GloveMessages::button (i % 2 == 0));
        stream.push_back (GloveMessages::battery (80.0f - (float) i * 0.1f, 120.0f, 3.9f, -100.0f, false));
    }

    // Connecting has already made the glove handle some messages, so the stream is counted from
    // here.
    const auto handledBefore = glove->getNumMessagesHandled();
    {
        BoardStreamer streamer (*setup.board, stream, 100.0);
        ASSERT_TRUE (streamer.waitUntilDone (10000));
    }
    // Equality, not a minimum: 40 rounds of 5 messages must give exactly 200 handled, none lost or
    // doubled.
    ASSERT_TRUE (pumpUntil ([&] { return glove->getNumMessagesHandled() - handledBefore == stream.size(); }));
    sync();

    // The last quaternion's angles exactly as the glove's formulas give them.
    const auto& q = sent.back();
    const auto m = rightHandMatrix (q.w, q.x, q.y, q.z);
    const auto angles = GloveMotion::anglesOf (m);
    // Exact float comparisons are possible because the expected angles come from the same last
    // quaternion through the same anglesOf().
    EXPECT_FLOAT_EQ (input ("Pitch"), angles.pitch);
    EXPECT_FLOAT_EQ (input ("Roll"), angles.roll);
    EXPECT_FLOAT_EQ (input ("Yaw"), angles.yaw);
    // Checks the formula against a number worked out by hand: the last angle is 0.375, so the
    // pitch is 0.5 - 0.375 / pi, about 0.381.
    EXPECT_NEAR (angles.pitch, 0.5f + (0.6f - 0.025f * 39.0f) / juce::MathConstants<float>::pi, 1e-3f);

    const int tilt = GloveMotion::palmTiltOf (angles.roll);
    EXPECT_EQ (glove->getPalmTilt(), tilt);
    // Exactly one of the four tilt inputs may be on, the one that matches the roll.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (input (GloveMotion::palmTiltIds[i]), i == tilt ? 1.0f : 0.0f);

    const int direction = OrientationProcessor::classifyDirection (m, 40.0f);
    // Has to hold before the value is used as an index into directionIds below.
    ASSERT_LT (direction, 6);
    EXPECT_EQ (glove->getCurrentDirection(), direction);
    EXPECT_EQ (input ("CurrentDirection"), (float) direction);
    EXPECT_EQ (input (GloveMotion::directionIds[direction]), 1.0f);

    // The last bend message, thumb first on the wire: Little is the last argument.
    const float b = 0.39f;
    EXPECT_FLOAT_EQ (input ("Little"), b + 0.7f);
    EXPECT_FLOAT_EQ (input ("Thumb"), b);
    EXPECT_FLOAT_EQ (input ("IndexProximal"), b + 0.1f);
    // The mean of all eight bends: the offsets 0 to 0.7 add up to 2.8, and 2.8 / 8 = 0.35.
    EXPECT_NEAR (input ("FlexAverage"), b + 0.35f, 1e-6f);
    EXPECT_EQ (input ("ButtonUp"), 1.0f); // the last button message was a release
    EXPECT_EQ (input ("ButtonDown"), 0.0f);

    // The last report was 80 - 3.9 = 76.1 percent, which the glove gives as a fraction.
    EXPECT_NEAR (glove->getBoardBatteryLevel(), 0.761f, 1e-5f);
    // Reports that arrive while the message thread is busy wait in one slot: the
    // latest one is logged, and none is logged twice.
    const float lastPercentage = 80.0f - (float) (rounds - 1) * 0.1f;
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            const auto& samples = glove->getBatteryLog().getSamples();
            return !samples.empty() && samples.back().percentage == lastPercentage;
        }));
    // A later report may replace a waiting one, so there can be fewer samples than reports but not
    // more.
    EXPECT_LE (glove->getBatteryLog().getSamples().size(), (size_t) rounds);

    // Every pitch went through the scene's mapping, in order, scaled into the MIDI range.
    const auto values = log.take();
    // One value for each quaternion; the other four kinds of message must not trigger the pitch
    // mapping.
    ASSERT_EQ (values.size(), (size_t) rounds);
    for (int i = 0; i < rounds; ++i)
    {
        const auto& s = sent[(size_t) i];
        // A pitch of 0.381 becomes about 48.3 on the scale to 127. Comparing by index checks the
        // order too.
        EXPECT_NEAR (values[(size_t) i], GloveMotion::anglesOf (rightHandMatrix (s.w, s.x, s.y, s.z)).pitch * 127.0f,
                     1e-3f);
    }
}

TEST_F (NgimuGloveEndToEnd, NoGloveOnTheNetworkLeavesTheGloveDisconnected)
{
    // The board itself still runs in setup, but nothing announces it, so the scan ends empty and
    // the finder calls gloveNotFound().
    boards.reset(); // no board answers
    auto glove = startGlove();
    ASSERT_NE (glove, nullptr);
    // Read before the scan's waiting time is over, so the glove is still searching; it drops to 0
    // when the timer fires.
    EXPECT_EQ ((int) glove->getConnectionState().getValue(), 3);
    EXPECT_TRUE (pumpUntil ([&] { return (int) glove->getConnectionState().getValue() == 0; }));
    EXPECT_EQ (glove->getBoard(), nullptr);
}

TEST_F (NgimuGloveEndToEnd, PitchDrivesTheGlovesLedThroughAFeedbackOutput)
{
    // Feedback outputs are real here; everything else still logs.
    outputHost.setMaker (
        [this] (OutputKind::Number kind, const juce::ValueTree& node) -> std::shared_ptr<OutputDevice>
        {
            // The maker must be set before the scene is made, so that its outputs come from here.
            if (kind == OutputKind::deviceFeedback || kind == OutputKind::sceneSwitch)
                return createOutputDevice (node);

            return std::make_shared<LoggingOutput> (node, kind == OutputKind::globalMute, log);
        });

    auto glove = startGlove();
    ASSERT_NE (glove, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return (int) glove->getConnectionState().getValue() == 1; }, 20000));

    // Runs from opaque blue to opaque red over the values 1 to 127, so the colour depends on the
    // scaled pitch.
    const auto gradient =
        DeviceOutputValue::encodeColourGradient (juce::Colour (0xff0000ff), juce::Colour (0xffff0000), 1.0f, 127.0f);
    auto sceneNode = makeSceneNode();
    auto& scene = makeScene (sceneNode);
    scene.setActive (true);

    juce::ValueTree feedback (OutputIds::DEVICEFEEDBACKOUTPUT);
    // The id and the two identifiers together pick the LED of this glove as the target, so the
    // glove is both the source and the destination of the mapping.
    feedback.setProperty (OutputIds::DeviceUniqueId, gloveId, nullptr);
    feedback.setProperty (OutputIds::DeviceIdentifier, NgimuGloveIds::deviceType.toString(), nullptr);
    feedback.setProperty (OutputIds::OutputIdentifier, NgimuGloveIds::LEDColourGradient.toString(), nullptr);
    feedback.setProperty (OutputIds::OutputValue, gradient, nullptr);
    juce::ValueTree output (ModelIds::MAPPINGOUTPUT);
    output.setProperty (ModelIds::UniqueId, (juce::int64) 4343, nullptr);
    output.appendChild (feedback, nullptr);
    list (sceneNode, ModelIds::MAPPINGOUTPUTLIST).appendChild (output, nullptr);

    auto mappingInput = makeMappingInputNode();
    InputCombination::addInput (mappingInput.getOrCreateChildWithName (ModelIds::INPUTCOMBINATION, nullptr), gloveId,
                                NgimuGloveIds::deviceType.toString(), "Pitch", toInt (InputType::movement));
    list (sceneNode, ModelIds::MAPPINGINPUTLIST).appendChild (mappingInput, nullptr);
    Scene::connect (sceneNode, idOf (mappingInput), 4343, 0, nullptr);
    sync();

    // Connecting may already have set the LED, so the messages are counted from here.
    const auto ledsBefore = setup.board->countReceived ("/glove/led");
    const auto q = about (0.8f, 0.0f, 1.0f, 0.0f);
    setup.board->sendToComputer (GloveMessages::quaternion (q.w, q.x, q.y, q.z));

    // The board gets the colour three times, as the link sends every steady colour.
    ASSERT_TRUE (setup.board->waitForReceived ("/glove/led", ledsBefore + 3));
    const auto pitch = GloveMotion::anglesOf (rightHandMatrix (q.w, q.x, q.y, q.z)).pitch;
    // Scales the pitch by 127 as the scene's mapping does, then asks the gradient for the colour
    // directly.
    const auto expected = DeviceOutputValue::colourOfGradient (gradient, pitch * 127.0f);
    const auto leds = setup.board->getReceived ("/glove/led");
    // Exactly three: the wait above would also pass with more.
    ASSERT_EQ (leds.size(), ledsBefore + 3);

    for (size_t i = ledsBefore; i < leds.size(); ++i)
    {
        const auto& arguments = leds[i].message.arguments;
        ASSERT_EQ (arguments.size(), 3u);
        // One step of tolerance for rounding in the colour channels.
        EXPECT_NEAR (arguments[0].getInt(), expected.getRed(), 1);
        EXPECT_NEAR (arguments[1].getInt(), expected.getGreen(), 1);
        EXPECT_NEAR (arguments[2].getInt(), expected.getBlue(), 1);
    }

    // The board having the colour does not show that the glove's own record has changed yet, so
    // that is waited for separately.
    EXPECT_TRUE (pumpUntil ([&] { return glove->getLedColour() != 0xffadd8e6u; }));
    EXPECT_NEAR ((int) juce::Colour (glove->getLedColour()).getRed(), expected.getRed(), 1);
}
