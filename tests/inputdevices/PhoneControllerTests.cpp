// The phone device on its own: its inputs and outputs, and what each data
// message of its phone does to them (messages handed in as the discoverer's
// receive thread hands them on).

#include "PhoneDeviceFixture.h"
#include "core/InputType.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "inputdevices/PhoneController.h"
#include "inputdevices/PhoneIds.h"
#include "outputs/OutputIds.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zarvin::test;

namespace
{
// Angles here are in radians, and pi is a float so that products such as 0.75f * pi stay in float
// like the messages' own arguments.
constexpr float pi = juce::MathConstants<float>::pi;

// The helpers hand each message straight to phoneMessageReceived on the test's own thread, so a
// test can read the input values and the queue right after a send, without pumping or waiting.
struct PhoneDevice : PhoneDeviceFixture
{
    // Builds the part that data messages share: the phone's id as argument 0 and a sequence time
    // tag as argument 1. Values added by the caller therefore start at argument 2.
    static OscMessage message (const char* address, const std::string& id = "phone-a")
    {
        OscMessage m (address, id);
        OscArgument sequence;
        sequence.setTimeTag (1);
        m.arguments.push_back (sequence);
        return m;
    }

    // Sends three arguments in all: id, time tag and value. The id can be changed to play another
    // phone.
    void sendFloat (const char* address, float value, const std::string& id = "phone-a")
    {
        auto m = message (address, id);
        m.addFloat (value);
        phone->phoneMessageReceived (m);
    }

    // Sends four arguments: id, time tag, index and value. The index counts from zero while the
    // input names count from one, so "/pad" with 4 means Pad5.
    void sendIndexed (const char* address, int index, float value)
    {
        auto m = message (address);
        m.addInt (index);
        m.addFloat (value);
        phone->phoneMessageReceived (m);
    }

    void sendIndex (const char* address, int index)
    {
        auto m = message (address);
        m.addInt (index);
        phone->phoneMessageReceived (m);
    }

    // Goes by way of the name's index, and uses the input found without a check, so the name must
    // be one the device has.
    float valueOf (const char* input) const { return phone->getInput (phone->getInputIndex (input))->getValue(); }

    // The count goes on growing over a test, so tests take it before and after a message and
    // compare the two to see how many values that message caused.
    int queued() const { return phone->getNumQueuedInputValues(); }
};
} // namespace

TEST_F (PhoneDevice, HasItsFortyNineInputsInSixSetsAndThreeOutputs)
{
    struct Row
    {
        int index;
        const char* name;
        const char* display;
        InputType type;
        const char* set;
    };
    // Mostly the first and last input of each run, where a shifted index would show. The sets hold
    // 3 + 5 + 9 + 22 + 6 + 4 = 49 inputs; Postures has 22 because the two swipes come before its
    // twenty postures.
    const Row rows[] = {
        {0, "Pitch", "Pitch", InputType::movement, "Orientation"},
        {2, "Yaw", "Yaw", InputType::movement, "Orientation"},
        {3, "DrumHitLeft", "Drum Side (Left)", InputType::event, "Drum Hits"},
        {4, "DrumHitRight", "Drum Side (Right)", InputType::event, "Drum Hits"},
        {5, "WristFlickLeft", "Flick (Left)", InputType::event, "Drum Hits"},
        {6, "WristFlickRight", "Flick (Right)", InputType::event, "Drum Hits"},
        {7, "Slap", "Drum Flat", InputType::event, "Drum Hits"},
        {8, "Pad1", "Pad 1", InputType::qualifier, "Pads"},
        {16, "Pad9", "Pad 9", InputType::qualifier, "Pads"},
        {17, "Swipe X", "Swipe X", InputType::movement, "Postures"},
        {18, "Swipe Y", "Swipe Y", InputType::movement, "Postures"},
        {19, "Posture1", "Posture 1", InputType::qualifier, "Postures"},
        {38, "Posture20", "Posture 20", InputType::qualifier, "Postures"},
        {39, "Slider1", "Slider 1", InputType::movement, "Sliders"},
        {44, "Slider6", "Slider 6", InputType::movement, "Sliders"},
        {45, "Button1", "Button 1", InputType::qualifier, "Buttons"},
        {48, "Button4", "Button 4", InputType::qualifier, "Buttons"},
    };

    ASSERT_EQ (phone->getNumInputs(), 49);
    ASSERT_EQ (phone->getNumInputSets(), 6);

    for (const auto& row : rows)
    {
        auto* input = phone->getInput (row.index);
        // Fatal on purpose: the checks below dereference the input.
        ASSERT_NE (input, nullptr) << row.name;
        EXPECT_EQ (input->name, row.name);
        EXPECT_EQ (phone->getInputIndex (row.name), row.index);
        EXPECT_EQ (input->getDisplayText(), row.display);
        EXPECT_EQ (input->type, toInt (row.type)) << row.name;
        EXPECT_EQ (phone->getInputSetName (input->inputSetIndex), row.set) << row.name;
    }

    ASSERT_EQ (phone->getNumOutputs(), 3);
    EXPECT_EQ (phone->getOutput (0)->outputId, PhoneIds::Vibrate);
    EXPECT_EQ (phone->getOutput (0)->displayName, "Vibration");
    EXPECT_EQ (phone->getOutput (1)->outputId, PhoneIds::FeedbackColour);
    // The colour is kept as hexadecimal text with alpha first: ff alpha, ff red, c0 green, cb
    // blue.
    EXPECT_EQ (phone->getOutput (1)->defaultValue.toString(), "ffffc0cb");
    EXPECT_EQ (phone->getOutput (2)->displayName, "Set Forwards");

    // The fixture's tree held nothing but the phone's id, so the type and the user's name were
    // filled in by the device. A property that is missing and one that is empty both read as "" in
    // the last check.
    const auto& node = phone->getTree();
    EXPECT_EQ (node[DeviceIds::DeviceType].toString(), "VektaDevice");
    EXPECT_EQ (node[DeviceIds::UserDeviceName].toString(), "Vekta");
    EXPECT_EQ (node[PhoneIds::ConnectedPhoneName].toString(), "");
}

TEST_F (PhoneDevice, OrientationMessagesBecomeValuesBetweenZeroAndOne)
{
    struct Case
    {
        const char* address;
        float angle;
        const char* input;
        float expected;
    };
    // Pitch and roll follow 0.5 + angle / pi, held within 0 and 1: pi / 4 gives 0.75, and pi would
    // give 1.5 but stays at 1. Yaw follows 0.5 - angle / (2 * pi) and wraps instead: 1.5 * pi
    // gives -0.25, which comes round to 0.75.
    const Case cases[] = {
        {"/pitch", 0.0f, "Pitch", 0.5f},   {"/pitch", pi / 2, "Pitch", 1.0f},   {"/pitch", -pi / 2, "Pitch", 0.0f},
        {"/pitch", pi, "Pitch", 1.0f},     {"/pitch", -pi, "Pitch", 0.0f},      {"/roll", pi / 4, "Roll", 0.75f},
        {"/roll", -pi / 4, "Roll", 0.25f}, {"/yaw", 0.0f, "Yaw", 0.5f},         {"/yaw", pi / 2, "Yaw", 0.25f},
        {"/yaw", -pi / 2, "Yaw", 0.75f},   {"/yaw", 0.75f * pi, "Yaw", 0.125f}, {"/yaw", -0.75f * pi, "Yaw", 0.875f},
        {"/yaw", 1.5f * pi, "Yaw", 0.75f}, {"/yaw", -1.5f * pi, "Yaw", 0.25f},
    };

    for (const auto& c : cases)
    {
        sendFloat (c.address, c.angle);
        EXPECT_NEAR (valueOf (c.input), c.expected, 1.0e-6f) << c.address << " " << c.angle;
    }
}

TEST_F (PhoneDevice, SetForwardsTakesTheLatestYawAsStraightAheadFromTheNextYawOn)
{
    // No yaw has arrived yet, so straight ahead stays at zero.
    phone->setForwards();
    EXPECT_EQ (phone->getForwardYaw(), 0.0f);

    sendFloat ("/yaw", 1.0f);
    EXPECT_NEAR (valueOf ("Yaw"), PhoneController::yawValue (1.0f, 0.0f), 1.0e-7f);

    phone->setForwards();
    EXPECT_EQ (phone->getForwardYaw(), 1.0f);
    // Setting forwards does not recompute the input: it still holds 0.5 - 1 / (2 * pi), about
    // 0.341, and not the 0.5 of a phone that points straight ahead.
    EXPECT_NEAR (valueOf ("Yaw"), PhoneController::yawValue (1.0f, 0.0f), 1.0e-7f);

    // Measured from the new forward yaw of 1 this is a turn of pi / 2, and 0.5 - 0.25 gives 0.25.
    sendFloat ("/yaw", 1.0f + pi / 2);
    EXPECT_NEAR (valueOf ("Yaw"), 0.25f, 1.0e-6f);
}

TEST_F (PhoneDevice, NumbersThatAreNoAnglesChangeNothingAndEndAtOnce)
{
    const float unusable[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};

    for (const auto value : unusable)
        for (const auto* address : {"/pitch", "/roll", "/yaw", "/gyroX", "/slider"})
            sendFloat (address, value);

    EXPECT_EQ (queued(), 0);

    // Far-off but finite turns are brought back into one turn.
    sendFloat ("/yaw", 3.0e38f);
    // Only the range can be checked: at this size neighbouring floats lie much further apart than
    // a whole turn, so the exact direction is lost.
    EXPECT_GE (valueOf ("Yaw"), 0.0f);
    EXPECT_LE (valueOf ("Yaw"), 1.0f);
    // Fifty whole turns and a quarter come out as the quarter alone, 0.25. The tolerance is wider
    // because floats near 316 are about 0.00003 apart.
    EXPECT_NEAR (PhoneController::yawValue (100.0f * pi + 0.5f * pi, 0.0f), 0.25f, 1.0e-3f);
}

TEST_F (PhoneDevice, PadsAndButtonsArePressedOnlyByExactlyOne)
{
    sendIndexed ("/pad", 4, 1.0f);
    EXPECT_EQ (valueOf ("Pad5"), 1.0f);
    // The comparison is exact, not a threshold: 0.999 releases the pad that 1 pressed.
    sendIndexed ("/pad", 4, 0.999f);
    EXPECT_EQ (valueOf ("Pad5"), 0.0f);
    sendIndexed ("/button", 3, 1.0f);
    EXPECT_EQ (valueOf ("Button4"), 1.0f);

    // The nine pads take indices 0 to 8 and the four buttons 0 to 3. The three messages below lie
    // just outside and must queue nothing.
    const int before = queued();
    sendIndexed ("/pad", 9, 1.0f);
    sendIndexed ("/pad", -1, 1.0f);
    sendIndexed ("/button", 4, 1.0f);
    EXPECT_EQ (queued(), before);
}

TEST_F (PhoneDevice, SlidersAndSwipesPassAsTheyComeAndEverySliderMessageCounts)
{
    sendIndexed ("/slider", 0, 0.5f);
    // Slider values are not held within 0 and 1, neither above (1.7) nor below (-0.25).
    sendIndexed ("/slider", 5, 1.7f);
    sendIndexed ("/slider", 2, -0.25f);
    EXPECT_EQ (valueOf ("Slider1"), 0.5f);
    EXPECT_EQ (valueOf ("Slider6"), 1.7f);
    EXPECT_EQ (valueOf ("Slider3"), -0.25f);

    // There are six sliders, so index 7 sets no input, yet the message still counts in the rate
    // checked below.
    const int before = queued();
    sendIndexed ("/slider", 7, 0.5f);
    EXPECT_EQ (queued(), before);

    sendFloat ("/postureDisplacementX", -3.5f);
    sendFloat ("/postureDisplacementY", 2.0f);
    EXPECT_EQ (valueOf ("Swipe X"), -3.5f);
    EXPECT_EQ (valueOf ("Swipe Y"), 2.0f);

    // Four slider messages and no orientation one in this second.
    phone->getRateIndicator().update (1.0);
    // Three sliders that exist and the one at index 7 make four messages in one second. The two
    // swipes add to neither rate.
    EXPECT_EQ (phone->getRateIndicator().getRate (1), 4.0f);
    EXPECT_EQ (phone->getRateIndicator().getRate (0), 0.0f);
}

TEST_F (PhoneDevice, APostureMessageClearsEveryPostureThenSetsItsOwn)
{
    sendIndex ("/posture", 3);
    EXPECT_EQ (valueOf ("Posture4"), 1.0f);

    int before = queued();
    sendIndex ("/posture", 19);
    // Twenty zeros, one for each posture whether it was set or not, and then the single 1 for
    // Posture20.
    EXPECT_EQ (queued() - before, 21);
    EXPECT_EQ (valueOf ("Posture4"), 0.0f);
    EXPECT_EQ (valueOf ("Posture20"), 1.0f);

    before = queued();
    sendIndex ("/posture", 25);
    // Index 25 names no posture, but the clearing comes first and still happens: twenty zeros and
    // nothing set after them.
    EXPECT_EQ (queued() - before, 20);
    EXPECT_EQ (valueOf ("Posture20"), 0.0f);
}

TEST_F (PhoneDevice, ASharpTurnPastTheThresholdIsOneEventWhenItEnds)
{
    // -100 / 15 rad/s on z scales to a peak of 100 on the left drum detector.
    const float turn[] = {0.0f, -2.0f, -5.0f, -100.0f / 15.0f, -5.0f, -2.0f, 0.0f, 0.0f};
    // Counted from the growth of the queue, so a detector that fired on the way up as well as at
    // the end would give more than one.
    int events = 0;
    float strength = 0.0f;

    for (const auto rate : turn)
    {
        const int before = queued();
        sendFloat ("/gyroZ", rate);
        events += queued() - before;

        if (queued() != before)
            strength = valueOf ("DrumHitLeft");
    }

    EXPECT_EQ (events, 1);
    // The expected strengths fit 1 - exp (-0.003 * peak): a peak of 100 gives 1 - exp (-0.3),
    // about 0.259, and 1000 gives about 0.950, so strength nears 1 without a hard limit.
    EXPECT_NEAR (strength, 0.259f, 0.001f);
    EXPECT_NEAR (PhoneController::peakStrength (50.0f), 0.139f, 0.001f);
    EXPECT_NEAR (PhoneController::peakStrength (500.0f), 0.777f, 0.001f);
    EXPECT_NEAR (PhoneController::peakStrength (1000.0f), 0.950f, 0.001f);

    // Below the threshold nothing happens on any axis.
    for (const auto* axis : {"/gyroX", "/gyroY", "/gyroZ"})
        for (const auto rate : {0.0f, 3.0f, -3.0f, 0.0f})
            sendFloat (axis, rate);

    EXPECT_EQ (events, 1);
    // The total for the whole test, since events is not counted in the second loop. At the factor
    // of 15, a rate of -3 on z reaches only 45 on the left drum detector.
    EXPECT_EQ (queued(), 1);
}

TEST_F (PhoneDevice, MessagesOfOtherPhonesOrOfTheWrongShapeChangeNothing)
{
    sendFloat ("/pitch", 0.0f, "phone-b");
    // Ids are compared exactly, so a trailing blank makes it another phone.
    sendFloat ("/pitch", 0.0f, "phone-a ");

    // Only id and value: without an argument in the sequence's place the value is not where it is
    // looked for.
    OscMessage tooShort ("/pitch", std::string ("phone-a"));
    tooShort.addFloat (0.0f);
    phone->phoneMessageReceived (tooShort);

    auto extra = message ("/pitch");
    extra.addFloat (0.0f);
    extra.addFloat (0.0f);
    phone->phoneMessageReceived (extra);

    sendFloat ("/unknown", 0.0f);
    // The index makes four arguments where "/pitch" takes three.
    sendIndexed ("/pitch", 1, 1.0f);
    EXPECT_EQ (queued(), 0);

    // A second argument that is no time tag still lets the message through.
    OscMessage noSequence ("/pitch", std::string ("phone-a"));
    // The second argument has to be there, but its type is not checked.
    noSequence.addInt (5);
    noSequence.addFloat (0.0f);
    phone->phoneMessageReceived (noSequence);
    EXPECT_EQ (queued(), 1);
}

TEST_F (PhoneDevice, WithoutAChosenPhoneNothingIsTaken)
{
    phone->getTree().setProperty (PhoneIds::ConnectedPhoneDeviceId, "", nullptr);
    EXPECT_EQ ((int) phone->getConnectionState().getValue(), 0);
    // The message's empty id equals the empty choice, and still must not count as a match.
    sendFloat ("/pitch", 0.0f, "");
    EXPECT_EQ (queued(), 0);

    phone->getTree().setProperty (PhoneIds::ConnectedPhoneDeviceId, "phone-b", nullptr);
    // The state follows the choice itself: it is 1 although no phone has answered in this test.
    // Setting the property is enough, with no further call, for phone-b's messages to be taken and
    // phone-a's refused.
    EXPECT_EQ ((int) phone->getConnectionState().getValue(), 1);
    sendFloat ("/pitch", 0.0f, "phone-a");
    sendFloat ("/pitch", 0.0f, "phone-b");
    EXPECT_EQ (queued(), 1);
}

TEST_F (PhoneDevice, APresetCopyCarriesNoPhone)
{
    phone->getTree().setProperty (PhoneIds::ConnectedPhoneName, "Alpha", nullptr);
    // A created copy is independent of the tree it came from, so clearing the phone in it leaves
    // the device's own choice in place, as the last check shows.
    auto copy = phone->getTree().createCopy();
    phone->prepareTreeForPreset (copy);
    EXPECT_EQ (copy[PhoneIds::ConnectedPhoneDeviceId].toString(), "");
    EXPECT_EQ (copy[PhoneIds::ConnectedPhoneName].toString(), "");
    EXPECT_EQ (phone->getTree()[PhoneIds::ConnectedPhoneName].toString(), "Alpha");
}
