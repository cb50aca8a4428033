/*
 * Tests the glove device at three levels: its node and declared inputs without a board, its live
 * behaviour against a fake board on loopback, and the search for a board, including creation
 * through the device manager. Connection state runs from 3 while searching to 1 once the first
 * bend or quaternion data arrives, or to 0 when the search fails. The fake board's data is handled
 * outside the test's own calls, so tests wait on a packet count, a status or the board's log
 * before they check results. Packet count 0 is for bend data and 1 for quaternions.
 */
#include "FakeXoscBoard.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "gloves/DeviceOutputValue.h"
#include "gloves/XoscGlove.h"
#include "gloves/XoscGloveIds.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zarvin::test;

namespace
{
// Without a hand the property is left out altogether, which is different from hand 0: the glove
// then has to supply the default itself.
juce::ValueTree makeGloveNode (juce::var hand = {})
{
    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, XoscGloveIds::deviceType.toString(), nullptr);
    if (!hand.isVoid())
        node.setProperty (XoscGloveIds::Hand, hand, nullptr);
    return node;
}

// Builds the 11-byte serial packet: 'Q', four values times 10000 as big-endian int16, a zero byte
// and a checksum. For example 0.8 becomes 8000, sent as 1f 40. The XOR covers all bytes before it,
// so it is computed after the zero byte is in place. Values have to stay within about 3.27 either
// side of zero to fit an int16.
std::vector<uint8_t> quaternionPacket (float w, float x, float y, float z)
{
    std::vector<uint8_t> p{'Q'};
    for (float v : {w, x, y, z})
    {
        const auto raw = (uint16_t) (int16_t) std::lround (v * 10000.0f);
        p.push_back ((uint8_t) (raw >> 8));
        p.push_back ((uint8_t) (raw & 0xff));
    }
    p.push_back (0);
    uint8_t sum = 0;
    for (auto b : p)
        sum ^= b;
    p.push_back (sum);
    return p;
}

// Keeps statuses in order of arrival. There is no lock, so they must be delivered on the thread
// that runs the test.
struct StatusRecorder : Device::StatusListener
{
    void deviceStatusChanged (int, const juce::Identifier& status, const juce::var& value) override
    {
        statuses.push_back ({status, value});
    }

    int count (const juce::Identifier& status) const
    {
        int n = 0;
        for (auto& s : statuses)
            n += s.first == status ? 1 : 0;
        return n;
    }

    // Searches from the newest entry back. With no match the result is a void var, which converts
    // to 0, so a 0 alone does not prove that a status came.
    juce::var last (const juce::Identifier& status) const
    {
        for (auto it = statuses.rbegin(); it != statuses.rend(); ++it)
            if (it->first == status)
                return it->second;
        return {};
    }

    std::vector<std::pair<juce::Identifier, juce::var>> statuses;
};

/** A glove told to use a fake board on 127.0.0.1 at free ports. */
struct ConnectedGlove : ::testing::Test
{
    // The board must be ready to answer before connect, because connect sends the ping.
    // CustomConnectionData makes the glove keep the address and ports of the node; without it the
    // ports follow the hand. SetUp ends with the board link up but the glove still in state 3, as
    // no data has been sent yet.
    void SetUp() override
    {
        ASSERT_TRUE (board.isBound());
        board.answerPings (appPort, "127.0.0.1");

        auto node = makeGloveNode (0);
        node.setProperty (XoscGloveIds::CustomConnectionData, true, nullptr);
        node.setProperty (XoscGloveIds::IPAddress, "127.0.0.1", nullptr);
        node.setProperty (XoscGloveIds::SendPort, board.getPort(), nullptr);
        node.setProperty (XoscGloveIds::ReceivePort, appPort, nullptr);
        glove = std::make_shared<XoscGlove> (node);
        glove->addStatusListener (&status);

        glove->connect();
        EXPECT_EQ ((int) glove->getConnectionState().getValue(), 3);
        ASSERT_TRUE (pumpUntil ([this] { return glove->getBoard().isConnected(); }));
    }

    // status is declared after glove and so destroyed before it; the glove must forget the pointer
    // first. The null check is for the test that destroys the glove itself.
    void TearDown() override
    {
        if (glove != nullptr)
            glove->removeStatusListener (&status);
    }

    float input (const char* id) const { return glove->getInput (glove->getInputIndex (id))->getValue(); }

    // Returns once the glove has counted the packet, and the tests read the inputs right after. A
    // failed ASSERT leaves only this helper, and the test goes on.
    void sendQuaternion (float w, float x, float y, float z)
    {
        const auto before = glove->getPacketCount (1);
        board.sendSerial (quaternionPacket (w, x, y, z), appPort);
        ASSERT_TRUE (pumpUntil ([&] { return glove->getPacketCount (1) > before; }));
    }

    FakeXoscBoard board{0};
    int appPort = findFreePort();
    std::shared_ptr<XoscGlove> glove;
    StatusRecorder status;
};
} // namespace

//==============================================================================
TEST (XoscGloveModel, PortsFollowTheHandOfTheNewNode)
{
    struct Case
    {
        juce::var hand;
        int sendPort, receivePort;
        char letter;
    };
    // A missing hand behaves like 0, the left one, and the glove writes the property into the
    // node, as hasProperty below checks.
    const Case cases[] = {{juce::var(), 9111, 8111, 'L'}, {0, 9111, 8111, 'L'}, {1, 9222, 8222, 'R'}};

    for (const auto& c : cases)
    {
        auto glove = std::make_shared<XoscGlove> (makeGloveNode (c.hand));
        const auto& node = glove->getTree();
        EXPECT_EQ ((int) node[XoscGloveIds::SendPort], c.sendPort);
        EXPECT_EQ ((int) node[XoscGloveIds::ReceivePort], c.receivePort);
        EXPECT_EQ (glove->getSendPort(), c.sendPort);
        EXPECT_EQ (glove->getReceivePort(), c.receivePort);
        EXPECT_EQ (glove->getHandLetter(), c.letter);
        EXPECT_TRUE (node.hasProperty (XoscGloveIds::Hand));
        EXPECT_EQ (node[DeviceIds::UserDeviceName].toString(), "Orbek Veltro");
        EXPECT_EQ (node[XoscGloveIds::IPAddress].toString(), "192.168.1.33");
        EXPECT_EQ (node[XoscGloveIds::postureName (3)].toString(), "One Finger Point");
        // Posture indices start at 0 while the names count from 1: index 8 is the ninth posture,
        // which has only a numbered default name.
        EXPECT_EQ (node[XoscGloveIds::postureName (8)].toString(), "Posture 9");
    }
}

TEST (XoscGloveModel, BindingAnnouncesBothPortsToEveryListenerOfTheNode)
{
    struct Recorder : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            heard.add (property.toString());
        }
        juce::StringArray heard;
    } recorder;

    // Ports already at the right hand's values: binding changes neither.
    auto node = makeGloveNode (1);
    node.setProperty (XoscGloveIds::SendPort, 9222, nullptr);
    node.setProperty (XoscGloveIds::ReceivePort, 8222, nullptr);
    // Registered after the ports are written, so whatever the recorder hears comes from binding.
    // setProperty stays quiet when a value is unchanged, and these ports already match, so the
    // glove has to send both notices explicitly.
    node.addListener (&recorder);

    auto glove = std::make_shared<XoscGlove> (node);

    EXPECT_TRUE (recorder.heard.contains (XoscGloveIds::SendPort.toString()));
    EXPECT_TRUE (recorder.heard.contains (XoscGloveIds::ReceivePort.toString()));
    EXPECT_EQ (glove->getSendPort(), 9222);
    EXPECT_EQ (glove->getReceivePort(), 8222);
    node.removeListener (&recorder);
}

TEST (XoscGloveModel, InputsAndOutputsAreDeclaredInOrder)
{
    auto glove = std::make_shared<XoscGlove> (makeGloveNode());
    ASSERT_EQ (glove->getNumInputs(), 36);

    struct Case
    {
        int index;
        const char* id;
        const char* description;
        InputType type;
        const char* set;
    };
    // Samples of the fixed order: the nine postures take 3 to 11, the six directions 12 to 17, and
    // the eight flex sensors end with Thumb at 30, followed by their average. Posture ids count
    // from 1, so Posture1 is index 3 and Posture9 is 3 + 8 = 11.
    const Case cases[] = {{0, "Pitch", "", InputType::movement, "Orientation"},
                          {3, "Posture1", "Fist", InputType::qualifier, "Posture"},
                          {11, "Posture9", "Posture 9", InputType::qualifier, "Posture"},
                          {12, "Forwards", "Forwards", InputType::qualifier, "Direction"},
                          {17, "Down", "Down", InputType::qualifier, "Direction"},
                          {18, "DrumHit", "Drum Hit", InputType::event, "Drum Hits"},
                          {20, "Slap", "Slap", InputType::event, "Drum Hits"},
                          {22, "ButtonDown", "Button Down", InputType::qualifier, "Button"},
                          {24, "RingDistal", "Ring (Distal)", InputType::movement, "Flex"},
                          {30, "Thumb", "Thumb", InputType::movement, "Flex"},
                          {31, "FlexAverage", "Average Flex", InputType::movement, "Flex"},
                          {35, "PalmUp", "Palm Up", InputType::qualifier, "Palm Tilt"}};

    for (const auto& c : cases)
    {
        const auto* in = glove->getInput (c.index);
        EXPECT_EQ (in->name, c.id);
        EXPECT_EQ (in->description, c.description) << c.id;
        EXPECT_EQ (in->type, toInt (c.type)) << c.id;
        EXPECT_EQ (glove->getInputSetName (in->inputSetIndex), c.set) << c.id;
    }
    EXPECT_FALSE (glove->hasInput ("CurrentDirection"));

    ASSERT_EQ (glove->getNumOutputs(), 4);
    EXPECT_EQ (glove->getOutput (0)->outputId, XoscGloveIds::LEDColour);
    EXPECT_EQ (glove->getOutput (0)->displayName, "LED Colour");
    EXPECT_EQ (glove->getOutput (0)->defaultValue.toString(), "ff25cdbd");
    EXPECT_EQ (glove->getOutput (1)->displayName, "LED Colour Gradient");
    EXPECT_EQ (glove->getOutput (2)->outputId, XoscGloveIds::VibrationMotor);
    EXPECT_EQ (glove->getOutput (3)->outputId, XoscGloveIds::SetForwards);

    juce::Colour c1, c2;
    float start = 0, end = 0;
    DeviceOutputValue::decodeColourGradient (glove->getOutput (1)->defaultValue, c1, c2, start, end);
    EXPECT_EQ (c1.getARGB(), 0xff25cdbdu);
    EXPECT_EQ (c2.getARGB(), 0xffea299au);
    EXPECT_FLOAT_EQ (start, 1.0f);
    EXPECT_FLOAT_EQ (end, 127.0f);
}

TEST (XoscGloveModel, PostureNamesBecomeInputDescriptionsAndPresetsCopyThem)
{
    auto glove = std::make_shared<XoscGlove> (makeGloveNode());
    glove->getTree().setProperty (XoscGloveIds::postureName (1), "Peace", nullptr);
    EXPECT_EQ (glove->getInput (XoscGlove::firstPostureInput + 1)->description, "Peace");

    auto preset = makeGloveNode (1);
    preset.setProperty (XoscGloveIds::postureName (0), "Rock", nullptr);
    // Posture names are copied from the preset, the hand is not. The glove still matches
    // afterwards, so the comparison ignores the hand as well.
    glove->importPresetDevice (preset);
    EXPECT_EQ (glove->getInput (XoscGlove::firstPostureInput)->description, "Rock");
    EXPECT_EQ ((int) glove->getTree()[XoscGloveIds::Hand], 0); // the hand is not copied
    EXPECT_TRUE (glove->matchesPresetDevice (preset));

    // The returned value is bound to the property; assigning to it writes through to the node.
    glove->getPostureNameValue (&glove->getPostureClassifier(), 2) = "Claw";
    EXPECT_EQ (glove->getTree()[XoscGloveIds::postureName (2)].toString(), "Claw");
}

TEST (XoscGloveModel, MovementsSetTheirInputsAndTellTheListeners)
{
    auto glove = std::make_shared<XoscGlove> (makeGloveNode());

    struct Movements : XoscGlove::Listener
    {
        void movementTriggered (const juce::Identifier& movement) override { seen.add (movement.toString()); }
        juce::StringArray seen;
    } movements;
    glove->addListener (&movements);

    // Calls the glove as the orientation processor would. The source is null, so these callbacks
    // must not use it.
    auto& processorListener = static_cast<OrientationProcessor::Listener&> (*glove);
    processorListener.movementDetected (nullptr, MovementType::WristFlick, 0.5f);
    processorListener.movementDetected (nullptr, MovementType::Slap, 0.5f);
    processorListener.movementDetected (nullptr, MovementType::DrumHit, 0.8f);
    // 7 is no known movement: the listener must hear nothing, which is why seen holds three
    // entries.
    processorListener.movementDetected (nullptr, 7, 1.0f);

    // A wrist flick is scaled down, 0.5 to 0.15, while slap and drum hit pass their strength
    // unchanged.
    EXPECT_NEAR (glove->getInput (XoscGlove::wristFlickInput)->getValue(), 0.15f, 1e-6f);
    EXPECT_FLOAT_EQ (glove->getInput (XoscGlove::slapInput)->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (glove->getInput (XoscGlove::drumHitInput)->getValue(), 0.8f);
    EXPECT_EQ (movements.seen, juce::StringArray ("WristFlick", "Slap", "DrumHit"));
    glove->removeListener (&movements);

    processorListener.directionChanged (nullptr, 3);
    EXPECT_EQ (glove->getCurrentDirection(), 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (glove->getInput (XoscGlove::firstDirectionInput + i)->getValue(), i == 3 ? 1.0f : 0.0f);
}

//==============================================================================
TEST_F (ConnectedGlove, FirstBendDataMarksTheGloveConnectedAndDrivesTheFlexInputs)
{
    EXPECT_EQ (glove->getTree()[XoscGloveIds::IPAddress].toString(), "127.0.0.1");
    EXPECT_EQ ((int) glove->getConnectionState().getValue(), 3);

    // The bend sensors are channels 4 to 11; 0.1 to 0.8 go there and 9.0 everywhere else, so a
    // wrong channel would stand out. The average is 3.6 / 8 = 0.45.
    std::vector<float> analogue (16, 9.0f);
    for (int i = 0; i < 8; ++i)
        analogue[(size_t) (4 + i)] = 0.1f * (float) (i + 1);
    board.sendAnalogue (analogue, appPort);

    ASSERT_TRUE (pumpUntil ([&] { return glove->getPacketCount (0) == 1; }));
    ASSERT_TRUE (pumpUntil ([&] { return (int) glove->getConnectionState().getValue() == 1; }));
    EXPECT_FLOAT_EQ (input ("Little"), 0.1f);
    EXPECT_FLOAT_EQ (input ("RingDistal"), 0.2f);
    EXPECT_FLOAT_EQ (input ("Thumb"), 0.8f);
    EXPECT_NEAR (input ("FlexAverage"), 0.45f, 1e-6f);
    EXPECT_FLOAT_EQ (glove->getFlexValue (7), 0.8f);
    EXPECT_EQ (glove->getPacketCount (0), 1u);
}

TEST_F (ConnectedGlove, FirstQuaternionAloneMarksTheGloveConnected)
{
    sendQuaternion (1.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return (int) glove->getConnectionState().getValue() == 1; }));
}

TEST_F (ConnectedGlove, ButtonReadsPressedWhenInputThirteenIsLow)
{
    std::vector<int> states (16, 1);
    // Index 12 is input thirteen. The line is active low, so 0 is pressed and 1 released.
    states[12] = 0;
    board.sendDigital (states, appPort);
    // The receive thread sets the inputs and the state one after the other: wait for all.
    EXPECT_TRUE (pumpUntil (
        [&] { return input ("ButtonDown") == 1.0f && input ("ButtonUp") == 0.0f && glove->isButtonDown(); }));

    states[12] = 1;
    board.sendDigital (states, appPort);
    EXPECT_TRUE (pumpUntil (
        [&] { return input ("ButtonUp") == 1.0f && input ("ButtonDown") == 0.0f && !glove->isButtonDown(); }));
}

TEST_F (ConnectedGlove, DigitalMessageWithoutTheButtonStateIsNotAPress)
{
    const int queued = glove->getNumQueuedInputValues();
    // Neither list reaches index 12: the first has 3 values, the second ends at index 11 with all
    // lines low. A missing value must not be read as 0, which would mean pressed.
    board.sendDigital ({1, 1, 1}, appPort);
    board.sendDigital (std::vector<int> (12, 0), appPort);

    OscMessage floatButton ("/inputs/digital");
    // Long enough, but with floats where the button state is an int, so it is no valid state
    // either.
    for (int i = 0; i < 16; ++i)
        floatButton.addFloat (1.0f);
    board.send (floatButton, appPort);

    // The board link has delivered all three once a later message is through.
    board.sendAnalogue ({}, appPort);
    ASSERT_TRUE (pumpUntil ([&] { return glove->getPacketCount (0) == 1; }));

    EXPECT_FALSE (glove->isButtonDown());
    EXPECT_EQ (input ("ButtonDown"), 0.0f);
    // Nine are the eight flex inputs and their average, so the three digital messages have queued
    // nothing.
    EXPECT_EQ (glove->getNumQueuedInputValues() - queued, 9); // the analogue frame's only
}

TEST_F (ConnectedGlove, DigitalMessageFromAnotherAddressIsIgnored)
{
    FakeXoscBoard intruder (0, "127.0.0.2");
    ASSERT_TRUE (intruder.isBound());
    // All lines low would press the button if the sender were accepted. Nothing is expected to
    // arrive, so the test can only wait a while and look.
    intruder.sendDigital (std::vector<int> (16, 0), appPort);
    pumpFor (300);
    EXPECT_FALSE (glove->isButtonDown());
}

TEST_F (ConnectedGlove, ButtonBehaviourTwoSetsForwardsAndPulsesBothMotors)
{
    glove->getTree().setProperty (XoscGloveIds::PredefinedButtonBehaviour, 2, nullptr);
    std::vector<int> states (16, 1);
    states[12] = 0;
    board.sendDigital (states, appPort);

    ASSERT_TRUE (pumpUntil ([&] { return board.receivedAt ("/outputs/pulse/width/9").size() == 1; }));
    EXPECT_EQ (board.receivedAt ("/outputs/pulse/width/8").size(), 1u);

    // Held down: a repeated state changes nothing.
    board.sendDigital (states, appPort);
    pumpFor (300);
    EXPECT_EQ (board.receivedAt ("/outputs/pulse/width/8").size(), 1u);
}

TEST_F (ConnectedGlove, QuaternionGivesAnglesDirectionAndPalmTilt)
{
    // The sensor's x and z are reversed: at rest the glove points along -x,
    // level, with the palm up.
    sendQuaternion (1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR (input ("Pitch"), 0.5f, 1e-5f);
    EXPECT_EQ (input ("PalmUp"), 1.0f);

    const int direction = glove->getCurrentDirection();
    ASSERT_TRUE (juce::isPositiveAndBelow (direction, 6));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (glove->getInput (XoscGlove::firstDirectionInput + i)->getValue(), i == direction ? 1.0f : 0.0f);

    // Half a turn about x: roll 0.5, palm down.
    sendQuaternion (0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR (input ("Roll"), 0.5f, 1e-5f);
    EXPECT_EQ (input ("PalmDown"), 1.0f);
    EXPECT_EQ (input ("PalmUp"), 0.0f);

    // A general orientation, away from every wrap-around of the angles.
    sendQuaternion (0.8f, 0.4f, 0.2f, 0.4f);
    // These can be checked by hand. With w, x, y, z = 0.8, 0.4, 0.2, 0.4, roll is atan2 (2(wx -
    // yz), 1 - 2(xx + yy)) = atan2 (0.48, 0.6) as a fraction of a full turn, 0.10739. Yaw gets the
    // same two numbers from 2(wz - xy) and 1 - 2(yy + zz). Pitch is 0.5 - asin (2(wy + xz)) / pi =
    // 0.5 - asin (0.64) / pi = 0.27896.
    EXPECT_NEAR (input ("Roll"), 0.10739f, 1e-4f);
    EXPECT_NEAR (input ("Pitch"), 0.27896f, 1e-4f);
    EXPECT_NEAR (input ("Yaw"), 0.10739f, 1e-4f);
    EXPECT_FLOAT_EQ (glove->getRoll(), input ("Roll"));
    EXPECT_FLOAT_EQ (glove->getPitch(), input ("Pitch"));
    EXPECT_FLOAT_EQ (glove->getYaw(), input ("Yaw"));
    EXPECT_EQ (input ("PalmUp"), 1.0f);

    // Set Forwards takes the current heading as forwards: yaw 0.5, the rest unchanged.
    glove->sendOutput (XoscGloveIds::SetForwards, 0, 0.0f);
    // The same packet again: the inputs are recomputed from the new reference when a quaternion
    // arrives.
    sendQuaternion (0.8f, 0.4f, 0.2f, 0.4f);
    EXPECT_NEAR (input ("Yaw"), 0.5f, 1e-4f);
    EXPECT_NEAR (input ("Pitch"), 0.27896f, 1e-4f);
}

TEST_F (ConnectedGlove, QuaternionAtTheTopOfPitchGivesAFiniteAngle)
{
    // A quarter turn about y from a slightly long quaternion, as the sensor's
    // rounding gives it: the arcsine's argument lies just past -1.
    sendQuaternion (0.7072f, 0.0f, 0.7072f, 0.0f);
    // 2 * 0.7072 * 0.7072 is 1.00026, and the arcsine of -1.00026 is NaN. Limited to -1 it gives
    // -pi / 2, which is the pitch 0 expected below.
    EXPECT_TRUE (std::isfinite (input ("Pitch")));
    EXPECT_NEAR (input ("Pitch"), 0.0f, 1e-6f);
}

TEST_F (ConnectedGlove, LedOutputsSendTheColourAsThreeBytes)
{
    struct Case
    {
        juce::Identifier output;
        juce::var stored;
        float value;
        uint32_t expected;
    };
    const auto gradient =
        DeviceOutputValue::encodeColourGradient (juce::Colour (0xff000000), juce::Colour (0xffffffff), 1.0f, 127.0f);
    const auto emptyRange =
        DeviceOutputValue::encodeColourGradient (juce::Colour (0xff102030), juce::Colour (0xffffffff), 5.0f, 5.0f);
    // A plain colour ignores the value and keeps its alpha in getLedColour. A gradient maps its
    // range onto the two colours: 64 in 1 to 127 is 63 / 126 = 0.5, and half of 255 is cut to 127,
    // 7f. Values outside are limited to the ends. An empty range of 5 to 5 gives the start colour,
    // where dividing by the width would be a division by zero.
    const Case cases[] = {{XoscGloveIds::LEDColour, "ff102030", 0.0f, 0xff102030},
                          {XoscGloveIds::LEDColour, "7f102030", 1.0f, 0x7f102030},
                          {XoscGloveIds::LEDColourGradient, gradient, 127.0f, 0xffffffff},
                          {XoscGloveIds::LEDColourGradient, gradient, 500.0f, 0xffffffff},
                          {XoscGloveIds::LEDColourGradient, gradient, 1.0f, 0xff000000},
                          {XoscGloveIds::LEDColourGradient, gradient, -3.0f, 0xff000000},
                          {XoscGloveIds::LEDColourGradient, gradient, 64.0f, 0xff7f7f7f},
                          {XoscGloveIds::LEDColourGradient, emptyRange, 5.0f, 0xff102030}};

    for (const auto& c : cases)
    {
        // Empties the log, so entry 0 below belongs to this case and not to the one before.
        board.clear();
        glove->sendOutput (c.output, c.stored, c.value);
        ASSERT_TRUE (pumpUntil ([&] { return !board.receivedAt ("/outputs/rgb/5").empty(); }));
        EXPECT_EQ (glove->getLedColour(), c.expected) << c.stored.toString() << " " << c.value;

        const auto blob = board.receivedAt ("/outputs/rgb/5")[0].message.arguments.at (0).getBlob();
        ASSERT_EQ (blob.size(), 3u);
        // Each byte goes through uint8_t first; a signed char of 0x80 or more would otherwise be
        // sign-extended and spoil the higher bytes.
        const uint32_t rgb =
            ((uint32_t) (uint8_t) blob[0] << 16) | ((uint32_t) (uint8_t) blob[1] << 8) | (uint8_t) blob[2];
        EXPECT_NEAR ((int) (rgb >> 8 & 0xff), (int) (c.expected >> 8 & 0xff), 1) << c.value;
        EXPECT_EQ (rgb & 0xff0000, c.expected & 0xff0000) << c.value;
    }
}

TEST_F (ConnectedGlove, VibrationThricePulsesBothMotorsThreeTimesHalfASecondApart)
{
    // The stored value is an index that starts at 0: 0 is one pulse, 1 is two, 2 is three.
    glove->sendOutput (XoscGloveIds::VibrationMotor, 2, 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return board.receivedAt ("/outputs/pulse/width/9").size() == 3; }));
    // Longer than the half second between pulses, so a fourth one would be counted.
    pumpFor (700);

    const auto eights = board.receivedAt ("/outputs/pulse/width/8");
    ASSERT_EQ (eights.size(), 3u);
    EXPECT_EQ (board.receivedAt ("/outputs/pulse/width/9").size(), 3u);

    for (size_t i = 1; i < eights.size(); ++i)
    {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds> (eights[i].time - eights[i - 1].time);
        EXPECT_GE (gap.count(), 400) << i;
        EXPECT_LE (gap.count(), 10000) << i; // only a stuck thread takes this long
    }
    // The thread ends after its last pulse; a loaded machine may take a while to run it there.
    EXPECT_TRUE (pumpUntil ([&] { return !glove->getPulseTimer().isThreadRunning(); }));
    EXPECT_EQ (board.receivedAt ("/outputs/pulse/width/8").size(), 3u);
}

TEST_F (ConnectedGlove, NewVibrationCountWhileRunningContinuesAndAPulseAfterTheEndStartsAgain)
{
    // One pulse, then two requested right after it. If the first has already gone out the total is
    // 3; if the new count replaces it in time, 2. Both are right, so only the range is checked.
    glove->sendOutput (XoscGloveIds::VibrationMotor, 0, 1.0f);
    glove->sendOutput (XoscGloveIds::VibrationMotor, 1, 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return !glove->getPulseTimer().isThreadRunning(); }));
    const auto afterFirst = board.receivedAt ("/outputs/pulse/width/8").size();
    EXPECT_GE (afterFirst, 2u);
    EXPECT_LE (afterFirst, 3u);

    // Right after the thread ended, a new count still plays.
    glove->sendOutput (XoscGloveIds::VibrationMotor, 0, 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return board.receivedAt ("/outputs/pulse/width/8").size() == afterFirst + 1; }));
}

TEST_F (ConnectedGlove, DestroyingTheGloveStopsPendingPulsesPromptly)
{
    // Index 100 asks for 101 pulses, about 50 seconds at half a second each, so the glove is still
    // pulsing when it is destroyed.
    glove->sendOutput (XoscGloveIds::VibrationMotor, 100, 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return !board.receivedAt ("/outputs/pulse/width/8").empty(); }));

    glove->removeStatusListener (&status);
    const auto start = std::chrono::steady_clock::now();
    // Has to drop the last reference, or the destructor would not run here. It must end the pulse
    // thread early instead of waiting for the remaining pulses.
    glove.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (2500));

    const auto pulses = board.receivedAt ("/outputs/pulse/width/8").size();
    pumpFor (700);
    EXPECT_EQ (board.receivedAt ("/outputs/pulse/width/8").size(), pulses);
}

TEST_F (ConnectedGlove, BatteryVoltageBecomesAClampedLevel)
{
    struct Case
    {
        float volts, level;
    };
    // The level is (volts - 3.4) / 0.7, limited to 0 and 1: 3.75 gives 0.35 / 0.7 = 0.5, 4.5 is
    // cut to 1 and 3.0 to 0.
    const Case cases[] = {{3.4f, 0.0f}, {3.75f, 0.5f}, {4.1f, 1.0f}, {4.5f, 1.0f}, {3.0f, 0.0f}};

    for (const auto& c : cases)
    {
        const int before = status.count (DeviceIds::BatteryPercentage);
        OscMessage battery ("/battery");
        battery.addFloat (c.volts);
        board.send (battery, appPort);
        ASSERT_TRUE (pumpUntil ([&] { return status.count (DeviceIds::BatteryPercentage) > before; }));
        EXPECT_NEAR ((float) status.last (DeviceIds::BatteryPercentage), c.level, 1e-4f) << c.volts;
    }
}

TEST_F (ConnectedGlove, CalibrationStartsWithBendDataAndIsStoredWhenFinished)
{
    // The toggle only requests the start; the next bend frame begins the calibration, which is why
    // the state is calibrating after the loop.
    EXPECT_EQ (glove->toggleFlexCalibration(), RangeCalibration::startRequested);

    for (float scale : {0.2f, 1.0f, 0.6f})
    {
        const auto before = glove->getPacketCount (0);
        std::vector<float> analogue (16, 0.0f);
        for (int i = 0; i < 8; ++i)
            analogue[(size_t) (4 + i)] = scale * (float) (i + 1);
        board.sendAnalogue (analogue, appPort);
        ASSERT_TRUE (pumpUntil ([&] { return glove->getPacketCount (0) > before; }));
    }
    EXPECT_EQ (glove->getFlexCalibrationState(), RangeCalibration::calibrating);

    EXPECT_EQ (glove->toggleFlexCalibration(), RangeCalibration::finished);
    EXPECT_TRUE (glove->getTree()[XoscGloveIds::CalibrationParameters].toString().isNotEmpty());

    // The learnt range maps the middle reading to the middle.
    std::vector<float> analogue (16, 0.0f);
    for (int i = 0; i < 8; ++i)
        analogue[(size_t) (4 + i)] = 0.6f * (float) (i + 1);
    board.sendAnalogue (analogue, appPort);
    ASSERT_TRUE (pumpUntil ([&] { return glove->getPacketCount (0) == 4; }));
    // Little learnt the range 0.2 to 1.0, so 0.6 maps to 0.4 / 0.8 = 0.5. The glove has counted
    // three calibration frames and this one, hence the 4 above.
    EXPECT_NEAR (input ("Little"), 0.5f, 1e-4f);
}

TEST_F (ConnectedGlove, HandChangeWithCustomPortsKeepsThemAndSearchesAgain)
{
    const int sendPort = glove->getSendPort();
    glove->getTree().setProperty (XoscGloveIds::Hand, 1, nullptr);

    EXPECT_EQ (glove->getSendPort(), sendPort);
    EXPECT_EQ ((int) status.last (DeviceIds::HandChanged), 1);
    EXPECT_EQ ((int) glove->getConnectionState().getValue(), 3);
    ASSERT_TRUE (pumpUntil ([&] { return glove->getBoard().isConnected(); }));
    // One ping from SetUp and one from the hand change.
    EXPECT_EQ (board.receivedAt ("/ping").size(), 2u);
}

//==============================================================================
TEST (XoscGloveSearch, NoAnswerReportsTheFailedConnection)
{
    auto node = makeGloveNode (0);
    node.setProperty (XoscGloveIds::CustomConnectionData, true, nullptr);
    node.setProperty (XoscGloveIds::IPAddress, "127.0.0.1", nullptr);
    // A free port with no board behind it, so the ping goes unanswered and the search runs out.
    node.setProperty (XoscGloveIds::SendPort, findFreePort(), nullptr);
    node.setProperty (XoscGloveIds::ReceivePort, findFreePort(), nullptr);
    auto glove = std::make_shared<XoscGlove> (node);
    StatusRecorder status;
    glove->addStatusListener (&status);

    glove->connect();
    EXPECT_EQ ((int) glove->getConnectionState().getValue(), 3);
    ASSERT_TRUE (pumpUntil ([&] { return status.count (DeviceIds::ConnectionAttemptFailed) == 1; }));
    EXPECT_EQ ((int) glove->getConnectionState().getValue(), 0);
    glove->removeStatusListener (&status);
}

TEST (XoscGloveSearch, AnswerWithoutAUsableAddressReportsTheFailedConnection)
{
    FakeXoscBoard board (0);
    const int appPort = findFreePort();
    board.answerPings (appPort, "10.1.1.7"); // not reachable while loopback only

    auto node = makeGloveNode (0);
    node.setProperty (XoscGloveIds::CustomConnectionData, true, nullptr);
    node.setProperty (XoscGloveIds::SendPort, board.getPort(), nullptr);
    node.setProperty (XoscGloveIds::ReceivePort, appPort, nullptr);
    auto glove = std::make_shared<XoscGlove> (node);
    StatusRecorder status;
    glove->addStatusListener (&status);
    glove->getBoard().setUseFoundAddress (true); // custom ports, found address

    glove->connect();
    ASSERT_TRUE (pumpUntil ([&] { return status.count (DeviceIds::ConnectionAttemptFailed) == 1; }));
    EXPECT_EQ ((int) glove->getConnectionState().getValue(), 0);
    EXPECT_FALSE (glove->getBoard().isConnected());
    glove->removeStatusListener (&status);
}

TEST (XoscGloveSearch, LeftGloveFindsItsBoardOnTheBoardsOwnPorts)
{
    // The node gives no custom connection data, so the glove uses the fixed ports of the left hand
    // and the fake board has to own them. They may be taken on this machine, hence the check that
    // it is bound.
    FakeXoscBoard board (XoscGlove::leftSendPort);
    ASSERT_TRUE (board.isBound());
    board.answerPings (XoscGlove::leftReceivePort, "127.0.0.1");

    auto glove = std::make_shared<XoscGlove> (makeGloveNode (0));
    glove->connect();
    ASSERT_TRUE (pumpUntil ([&] { return glove->getBoard().isConnected(); }));
    EXPECT_EQ (glove->getTree()[XoscGloveIds::IPAddress].toString(), "127.0.0.1");

    std::vector<float> analogue (16, 0.0f);
    analogue[4] = 0.25f;
    board.sendAnalogue (analogue, XoscGlove::leftReceivePort);
    ASSERT_TRUE (pumpUntil ([&] { return glove->getPacketCount (0) == 1; }));
    ASSERT_TRUE (pumpUntil ([&] { return (int) glove->getConnectionState().getValue() == 1; }));
    EXPECT_FLOAT_EQ (glove->getFlexValue (0), 0.25f);
}

TEST (XoscGloveSearch, HandChangeMovesAGloveToTheRightHandsPorts)
{
    FakeXoscBoard right (XoscGlove::rightSendPort);
    ASSERT_TRUE (right.isBound());
    right.answerPings (XoscGlove::rightReceivePort, "127.0.0.1");

    auto glove = std::make_shared<XoscGlove> (makeGloveNode (0));
    StatusRecorder status;
    glove->addStatusListener (&status);
    // No connect call here: the change of hand alone sets the ports and starts the search, which
    // leads to the single ping checked below.
    glove->getTree().setProperty (XoscGloveIds::Hand, 1, nullptr);

    EXPECT_EQ ((int) glove->getTree()[XoscGloveIds::SendPort], XoscGlove::rightSendPort);
    EXPECT_EQ ((int) glove->getTree()[XoscGloveIds::ReceivePort], XoscGlove::rightReceivePort);
    EXPECT_EQ ((int) status.last (DeviceIds::HandChanged), 1);
    ASSERT_TRUE (pumpUntil ([&] { return glove->getBoard().isConnected(); }));
    EXPECT_EQ (right.receivedAt ("/ping").size(), 1u);
    glove->removeStatusListener (&status);
}

TEST (XoscGloveFactory, DeviceManagerMakesAndConnectsTheGloveFromItsNode)
{
    // The manager makes devices by the type name in their node, so the type must be registered
    // before createDevice.
    XoscGlove::registerDeviceType();
    EXPECT_EQ (DeviceManager::getDeviceTypeDisplayName ("OrbekGloveDevice"), "Orbek Glove (veltro)");

    auto* manager = DeviceManager::getInstance();
    auto node = makeGloveNode (0);
    node.setProperty (DeviceIds::DeviceUniqueId, 23456, nullptr);
    node.setProperty (XoscGloveIds::CustomConnectionData, true, nullptr);
    node.setProperty (XoscGloveIds::IPAddress, "127.0.0.1", nullptr);
    node.setProperty (XoscGloveIds::SendPort, findFreePort(), nullptr);
    node.setProperty (XoscGloveIds::ReceivePort, findFreePort(), nullptr);

    manager->createDevice (node);
    ASSERT_TRUE (pumpUntil ([&] { return manager->getDevice (23456) != nullptr; }));

    auto glove = std::dynamic_pointer_cast<XoscGlove> (manager->getDevice (23456));
    ASSERT_NE (glove, nullptr);
    EXPECT_EQ ((int) glove->getConnectionState().getValue(), 3); // connect ran: searching
    // Gives up the test's share, so deleting the manager can destroy the glove; the pumping after
    // it lets messages already posted run out.
    glove.reset();

    DeviceManager::deleteInstance();
    pumpFor (20);
}
