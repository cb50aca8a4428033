#include "FakeNgimuBoard.h"
#include "core/DialogService.h"
#include "core/InputType.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "gloves/DeviceOutputValue.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveIds.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace zarvin::test;

namespace
{
// A void hand leaves the property out altogether, which is a different case from 0 (left): the
// glove then has to choose a hand itself, and a preset node without a hand matches no right-hand
// glove.
juce::ValueTree makeGloveNode (juce::var hand = {})
{
    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, NgimuGloveIds::deviceType.toString(), nullptr);
    if (!hand.isVoid())
        node.setProperty (NgimuGloveIds::Hand, hand, nullptr);
    return node;
}

// Keeps the notifications in order of arrival, whichever device number they carry, so that a test
// can wait for a status and then look at its value.
struct StatusRecorder : Device::StatusListener
{
    void deviceStatusChanged (int, const juce::Identifier& status, const juce::var& value) override
    {
        statuses.push_back ({status, value});
    }

    // Searches from the newest entry backwards, so a status sent twice gives its later value. A
    // void result means that it has not arrived yet, and the pumpUntil conditions below rely on
    // this.
    juce::var last (const juce::Identifier& status) const
    {
        for (auto it = statuses.rbegin(); it != statuses.rend(); ++it)
            if (it->first == status)
                return it->second;
        return {};
    }

    std::vector<std::pair<juce::Identifier, juce::var>> statuses;
};

/** Answers every question with a fixed result, after running an optional action
    (which stands for what happens while the dialog is open). */
struct Answerer : DialogService::Answerer
{
    // The question is recorded before whileOpen runs, so the count already includes the open box
    // if the action leads back into the code under test. The result is read after the action,
    // which may therefore still change it.
    int answerQuestion (const DialogService::Question& question) override
    {
        questions.push_back (question);
        if (whileOpen)
            whileOpen();
        return result;
    }

    void noticeShown (const juce::String& title, const juce::String& message, DialogService::Icon icon) override
    {
        notices.add (title + ": " + message);
        noticeIcons.push_back (icon);
    }

    // The value handed back as the pressed button. In the posture name import, with the buttons
    // Yes and No, 1 stands for Yes and 0 for No.
    int result = 1;
    std::function<void()> whileOpen;
    std::vector<DialogService::Question> questions;
    juce::StringArray notices;
    std::vector<DialogService::Icon> noticeIcons;
};

/** The angles as the glove must report them, worked out here in double precision. */
GloveMotion::Angles expectedAngles (double w, double x, double y, double z, bool rightHand)
{
    // The right hand flips the sign of four matrix terms but not of m22. So roll and pitch become
    // 1 minus the left hand's value, while yaw, with both atan2 arguments negated, moves by half a
    // turn. Identity on the left gives m00 = 1 and yaw 0.5; on the right m00 = -1 and yaw lands at
    // an end of the range, 0 or 1.
    const double s = rightHand ? -1.0 : 1.0;
    const double m00 = s * (2 * w * w - 1 + 2 * x * x);
    const double m10 = s * 2 * (x * y - w * z);
    const double m20 = s * 2 * (x * z + w * y);
    const double m21 = s * 2 * (y * z - w * x);
    const double m22 = 2 * w * w - 1 + 2 * z * z;
    const double pi = juce::MathConstants<double>::pi;

    // All three angles are scaled to 0..1 with 0.5 as the middle: atan2 covers a full turn and is
    // divided by 2 pi, asin covers half a turn and is divided by pi. The quaternion must have unit
    // length, or m20 can leave -1..1 and asin gives NaN.
    GloveMotion::Angles a;
    a.roll = (float) (0.5 + std::atan2 (m21, m22) / (2 * pi));
    a.pitch = (float) (0.5 + std::asin (m20) / pi);
    a.yaw = (float) (0.5 - std::atan2 (m10, m00) / (2 * pi));
    return a;
}

/** A glove fed directly through its board-link callbacks (no transport). */
struct GloveProcessing : ::testing::Test
{
    // Each test starts with a fresh left-hand glove. The recorder is attached after construction,
    // so it does not see what the constructor might report.
    void SetUp() override
    {
        glove = std::make_shared<NgimuGlove> (makeGloveNode (0));
        glove->addStatusListener (&status);
    }

    // The glove holds a pointer to the recorder. Members are destroyed in reverse order, status
    // before glove, so the listener has to be removed here or the glove would outlive it with the
    // pointer still registered.
    void TearDown() override { glove->removeStatusListener (&status); }

    // The id must be one of those listed in InputsAndSetsInDeclarationOrder; the index found for
    // it is used unchecked.
    float input (const char* id) const { return glove->getInput (glove->getInputIndex (id))->getValue(); }

    // Component order is w, x, y, z. The callback gets a null sender, here and in the other
    // helpers, so the handlers must do their work without knowing which link called them.
    void quaternion (float w, float x, float y, float z)
    {
        const float q[4] = {w, x, y, z};
        glove->quaternionReceived (nullptr, q);
    }

    void message (const OscMessage& m) { glove->messageReceived (nullptr, m); }

    // Takes any number of values so that messages of the wrong length can be built too. The first
    // value belongs to the thumb and the last to the little finger, the reverse of the order of
    // the flex inputs.
    void bendInArgumentOrder (std::initializer_list<float> values)
    {
        OscMessage m ("/glove/bend");
        for (auto v : values)
            m.addFloat (v);
        message (m);
    }

    std::shared_ptr<NgimuGlove> glove;
    StatusRecorder status;
};
} // namespace

//==============================================================================
TEST (NgimuGloveModel, NameAndHandFollowTheNode)
{
    // The three cases tell an absent hand from an explicit left one: both give the letter L, but
    // only the explicit one adds the side to the device name.
    struct Case
    {
        juce::var hand;
        const char* name;
        char letter;
    };
    const Case cases[] = {
        {juce::var(), "Orbek Glove", 'L'}, {0, "Orbek Glove Left", 'L'}, {1, "Orbek Glove Right", 'R'}};

    for (const auto& c : cases)
    {
        auto glove = std::make_shared<NgimuGlove> (makeGloveNode (c.hand));
        const auto& node = glove->getTree();
        EXPECT_EQ (node[DeviceIds::UserDeviceName].toString(), c.name);
        EXPECT_EQ (glove->getHandLetter(), c.letter);
        // Holds for the void case as well, so the glove must write its default hand back into the
        // node.
        EXPECT_TRUE (node.hasProperty (NgimuGloveIds::Hand));
        EXPECT_EQ ((int) node[NgimuGloveIds::ConnectionType], 2);
        EXPECT_EQ ((int) node[NgimuGloveIds::PredefinedButtonBehaviour], 0);
        EXPECT_EQ (node[NgimuGloveIds::SerialNumber].toString(), "");
        // Posture indices start at 0 while the default names count from 1, so index 8 is called
        // "Posture 9". Only the first four have a name of their own.
        EXPECT_EQ (node[NgimuGloveIds::postureName (0)].toString(), "Fist");
        EXPECT_EQ (node[NgimuGloveIds::postureName (8)].toString(), "Posture 9");
        EXPECT_EQ ((int) glove->getConnectionState().getValue(), 0);
        EXPECT_EQ (glove->getLedColour(), 0xffff69b4u);
        // Here -1 means that nothing is known yet; both values stay so until bend or quaternion
        // data have been processed.
        EXPECT_EQ (glove->getCurrentPosture(), -1);
        EXPECT_EQ (glove->getPalmTilt(), -1);
    }
}

// Pins the order of the inputs as well as their texts. Other code reaches a group by offset, such
// as firstPostureInput + i or firstDirectionInput + i, so the members of a group must stay next to
// each other: postures take indices 3 to 11 and directions 12 to 17.
TEST (NgimuGloveModel, InputsAndSetsInDeclarationOrder)
{
    auto glove = std::make_shared<NgimuGlove> (makeGloveNode());

    struct Row
    {
        const char* id;
        const char* description;
        InputType type;
        const char* set; // nullptr: no set
    };
    const auto m = InputType::movement;
    const auto q = InputType::qualifier;
    const auto e = InputType::event;
    const Row rows[] = {{"Pitch", "", m, "Orientation"},
                        {"Roll", "", m, "Orientation"},
                        {"Yaw", "", m, "Orientation"},
                        {"Posture1", "Fist", q, "Posture"},
                        {"Posture2", "Open Hand", q, "Posture"},
                        {"Posture3", "Puppet Hand", q, "Posture"},
                        {"Posture4", "One Finger Point", q, "Posture"},
                        {"Posture5", "Posture 5", q, "Posture"},
                        {"Posture6", "Posture 6", q, "Posture"},
                        {"Posture7", "Posture 7", q, "Posture"},
                        {"Posture8", "Posture 8", q, "Posture"},
                        {"Posture9", "Posture 9", q, "Posture"},
                        {"Forwards", "Forwards", q, "Direction"},
                        {"Backwards", "Backwards", q, "Direction"},
                        {"Left", "Left", q, "Direction"},
                        {"Right", "Right", q, "Direction"},
                        {"Up", "Up", q, "Direction"},
                        {"Down", "Down", q, "Direction"},
                        {"CurrentDirection", "Current Direction", InputType::qualifierSet, nullptr},
                        {"DrumHit", "Drum Hit", e, "Drum Hits"},
                        {"WristFlick", "Wrist Flick", e, "Drum Hits"},
                        {"Slap", "Slap", e, "Drum Hits"},
                        {"ButtonUp", "Button Up", q, "Button"},
                        {"ButtonDown", "Button Down", q, "Button"},
                        {"Little", "Little", m, "Flex"},
                        {"RingDistal", "Ring (Distal)", m, "Flex"},
                        {"RingProximal", "Ring (Proximal)", m, "Flex"},
                        {"MiddleDistal", "Middle (Distal)", m, "Flex"},
                        {"MiddleProximal", "Middle (Proximal)", m, "Flex"},
                        {"IndexDistal", "Index (Distal)", m, "Flex"},
                        {"IndexProximal", "Index (Proximal)", m, "Flex"},
                        {"Thumb", "Thumb", m, "Flex"},
                        {"FlexAverage", "Average Flex", m, "Flex"},
                        {"PalmLeft", "Palm Left", q, "Palm Tilt"},
                        {"PalmRight", "Palm Right", q, "Palm Tilt"},
                        {"PalmDown", "Palm Down", q, "Palm Tilt"},
                        {"PalmUp", "Palm Up", q, "Palm Tilt"}};

    // Asserted rather than expected, because the loop below indexes both the glove and the table
    // up to 36.
    ASSERT_EQ (glove->getNumInputs(), 37);
    ASSERT_EQ (glove->getNumInputSets(), 7);

    for (int i = 0; i < 37; ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        EXPECT_EQ (glove->getInputIndex (row.id), i);
        EXPECT_EQ (glove->getInput (i)->description, row.description);
        EXPECT_EQ (glove->getInput (i)->type, toInt (row.type));
        // CurrentDirection is the one row without a set; a negative set id is how the glove says
        // so.
        const int set = glove->getInputSetId (row.id);
        if (row.set == nullptr)
            EXPECT_LT (set, 0);
        else
            EXPECT_EQ (glove->getInputSetName (set), row.set);
    }
}

// Default values are compared as text, so a number and a string that print alike count as equal
// here.
TEST (NgimuGloveModel, FeedbackOutputsWithTheirDefaults)
{
    auto glove = std::make_shared<NgimuGlove> (makeGloveNode());
    const juce::Colour teal (0xff25cdbd);
    const auto withParameter = DeviceOutputValue::encodeColourWithParameter (teal, 1.0f);

    struct Row
    {
        const char* id;
        const char* name;
        juce::var value;
    };
    const Row rows[] = {
        {"LEDColour", "LED Colour (Solid)", "ff25cdbd"},
        {"LEDColourWithRamp", "LED Colour (Fade)", withParameter},
        {"LEDColourFlash", "LED Colour (Flash)", withParameter},
        {"LEDColourBlink", "LED Colour (Blink)", withParameter},
        {"LEDColourGradient", "LED Colour (Gradient)",
         DeviceOutputValue::encodeColourGradient (teal, juce::Colour (0xffea299a), 1.0f, 127.0f)},
        {"VibrationMotor", "Vibration", 0},
        {"SetForwards", "Set Forwards", 0},
    };

    ASSERT_EQ (glove->getNumOutputs(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (glove->getOutput (i)->outputId.toString(), rows[i].id);
        EXPECT_EQ (glove->getOutput (i)->displayName, rows[i].name);
        EXPECT_EQ (glove->getOutput (i)->defaultValue.toString(), rows[i].value.toString());
    }

    // A position in the pattern table is not the pattern's id: entry 3 carries id 58. Code that
    // picks a pattern by position has to read patternId from the entry.
    EXPECT_STREQ (NgimuGlove::vibrationPatterns[3].name, "Soft Pulse Long");
    EXPECT_EQ (NgimuGlove::vibrationPatterns[3].patternId, 58);
}

TEST (NgimuGloveModel, PostureNamesArePostureDescriptionsAndTrainingSetsAreStored)
{
    auto glove = std::make_shared<NgimuGlove> (makeGloveNode());
    // Assigning to the returned value writes through to the node, and the input's description
    // follows without pumping. Posture index 2 is the input with id "Posture3", at
    // firstPostureInput + 2.
    auto name = glove->getPostureNameValue (&glove->getPostureClassifier(), 2);
    name = "Claw";
    EXPECT_EQ (glove->getTree()[NgimuGloveIds::postureName (2)].toString(), "Claw");
    EXPECT_EQ (glove->getInput (NgimuGlove::firstPostureInput + 2)->description, "Claw");

    glove->storePostureTrainingSet (&glove->getPostureClassifier(), "abc");
    EXPECT_EQ (glove->getTree()[NgimuGloveIds::PostureTrainingSet].toString(), "abc");
    // Compares addresses, not contents: the classifier's view of the device state has to be the
    // glove's own node, not a copy that could drift apart from it.
    EXPECT_EQ (&glove->getDeviceState(), &glove->getTree());
}

TEST (NgimuGloveModel, PresetsMatchOnHandOnly)
{
    auto glove = std::make_shared<NgimuGlove> (makeGloveNode (1));

    struct Case
    {
        juce::var hand;
        bool matches;
    };
    // The glove is a right-hand one, so only hand 1 matches. A preset without a hand is refused
    // instead of being read as left, although a glove built from such a node would become left.
    for (const auto& c : {Case{1, true}, Case{0, false}, Case{juce::var(), false}})
    {
        auto preset = makeGloveNode (c.hand);
        // A posture name that differs from the glove's shows that names play no part in the match.
        preset.setProperty (NgimuGloveIds::postureName (0), "Other", nullptr);
        EXPECT_EQ (glove->matchesPresetDevice (preset), c.matches);
    }

    EXPECT_FALSE (glove->matchesPresetDevice (juce::ValueTree()));
}

TEST (NgimuGloveModel, PresetImportAsksBeforeTakingPostureNames)
{
    // Runs the whole import once with Yes (1) and once with No (0), on a new glove each time so
    // that the first import cannot colour the second.
    for (const int answer : {1, 0})
    {
        auto glove = std::make_shared<NgimuGlove> (makeGloveNode (0));
        // A name set by the user must appear in the question, so it is changed from the default
        // before the import.
        glove->getTree().setProperty (DeviceIds::UserDeviceName, "Stage Left", nullptr);

        auto preset = makeGloveNode (1);
        preset.setProperty (NgimuGloveIds::postureName (0), "Rock", nullptr);
        preset.setProperty (NgimuGloveIds::PostureTrainingSet, "", nullptr);

        Answerer answerer;
        answerer.result = answer;
        // Declared after the answerer and so destroyed before it; the dialog service never refers
        // to an answerer that is gone.
        const DialogService::ScopedAnswerer scope (answerer);
        glove->importPresetDevice (preset);

        ASSERT_EQ (answerer.questions.size(), 1u);
        EXPECT_EQ (answerer.questions[0].title, "Import Posture names?");
        EXPECT_EQ (answerer.questions[0].message, "Would you like to import the posture names from the preset to "
                                                  "replace the names on Stage Left");
        EXPECT_EQ (answerer.questions[0].buttons, juce::StringArray ({"Yes", "No"}));
        EXPECT_EQ (glove->getHandLetter(), 'R'); // the hand is taken either way
        EXPECT_EQ (glove->getInput (NgimuGlove::firstPostureInput)->description, answer == 1 ? "Rock" : "Fist");
        // A name the preset lacks becomes void on Yes.
        EXPECT_EQ (glove->getTree()[NgimuGloveIds::postureName (1)].isVoid(), answer == 1);
    }
}

//==============================================================================
// A board (or whoever forges its address) sending reports faster than the
// message thread takes them costs one slot: one message waits at a time, and
// the latest report is the one that arrives.
TEST_F (GloveProcessing, AFloodOfBatteryReportsWaitsInOneSlot)
{
    // Hides the fixture's recorder of the same name for the rest of this test.
    NgimuBatteryStatus status;

    // The loop does not pump, so no report can be delivered between two calls. That makes the
    // outcome exact: 5000 calls leave one waiting report, the last, with 4999 percent.
    for (int i = 0; i < 5000; ++i)
    {
        status.percentage = (float) i;
        glove->batteryReceived (nullptr, status);
    }

    ASSERT_TRUE (pumpUntil ([&] { return !glove->getBatteryLog().getSamples().empty(); }));
    // pumpUntil returns as soon as the first sample is there. The extra time gives any further
    // queued reports a chance to show up, without which the count of 1 would prove little.
    pumpFor (100);
    ASSERT_EQ (glove->getBatteryLog().getSamples().size(), 1u);
    EXPECT_EQ (glove->getBatteryLog().getSamples()[0].percentage, 4999.0f);

    // Later reports are delivered again.
    status.percentage = 7.0f;
    // Works only if delivering the first report freed the slot; otherwise the log would stay at
    // one sample and the wait would time out.
    glove->batteryReceived (nullptr, status);
    ASSERT_TRUE (pumpUntil ([&] { return glove->getBatteryLog().getSamples().size() == 2; }));
    EXPECT_EQ (glove->getBatteryLog().getSamples()[1].percentage, 7.0f);
}

TEST_F (GloveProcessing, QuaternionGivesAnglesAndTheRightHandIsMirrored)
{
    const double w = 0.9, x = 0.2, y = 0.3, z = 0.1;
    // The raw components have a squared length of 0.95, and the angle formulas need a unit
    // quaternion, so they are divided by the length first.
    const double n = std::sqrt (w * w + x * x + y * y + z * z);

    for (const bool right : {false, true})
    {
        // The mirror is applied while a quaternion is processed, so the hand is set first and a
        // new quaternion sent after it.
        glove->setHand (right ? 1 : 0);
        quaternion ((float) (w / n), (float) (x / n), (float) (y / n), (float) (z / n));

        // The components are cut to float here as well, so both sides start from the same rounded
        // numbers and the tolerance covers only the difference between the calculations.
        const auto expected =
            expectedAngles ((float) (w / n), (float) (x / n), (float) (y / n), (float) (z / n), right);
        EXPECT_NEAR (input ("Pitch"), expected.pitch, 1e-6f);
        EXPECT_NEAR (input ("Roll"), expected.roll, 1e-6f);
        EXPECT_NEAR (input ("Yaw"), expected.yaw, 1e-6f);
    }

    // Identity: everything in the middle; the right hand turns yaw by half a turn.
    glove->setHand (0);
    quaternion (1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (input ("Pitch"), 0.5f);
    EXPECT_FLOAT_EQ (input ("Roll"), 0.5f);
    EXPECT_FLOAT_EQ (input ("Yaw"), 0.5f);
    const float leftRoll = input ("Roll");

    glove->setHand (1);
    quaternion (1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (input ("Roll"), 1.0f - leftRoll);
    EXPECT_TRUE (input ("Yaw") == 0.0f || input ("Yaw") == 1.0f); // half a turn either way
}

TEST_F (GloveProcessing, PalmTiltFollowsRollInEighths)
{
    struct Case
    {
        float roll;
        int tilt;
    };
    // Each band includes its lower edge: 0.125 up to 0.375 is palm right (1), then palm down (2)
    // up to 0.625, palm left (0) up to 0.875. Palm up (3) wraps round the ends of the range, which
    // is why 0, 0.99 and 1 all give 3.
    for (const auto& c : {Case{0.0f, 3}, Case{0.125f, 1}, Case{0.3f, 1}, Case{0.375f, 2}, Case{0.5f, 2},
                          Case{0.625f, 0}, Case{0.8f, 0}, Case{0.875f, 3}, Case{0.99f, 3}, Case{1.0f, 3}})
        EXPECT_EQ (GloveMotion::palmTiltOf (c.roll), c.tilt) << c.roll;

    // The first quaternion sets all four inputs: identity has roll 0.5, palm down.
    quaternion (1.0f, 0.0f, 0.0f, 0.0f);
    // Exactly one of the four inputs is 1 after the update. Their order, left, right, down, up, is
    // the numbering that getPalmTilt uses.
    EXPECT_EQ (glove->getPalmTilt(), 2);
    EXPECT_EQ (input ("PalmLeft"), 0.0f);
    EXPECT_EQ (input ("PalmRight"), 0.0f);
    EXPECT_EQ (input ("PalmDown"), 1.0f);
    EXPECT_EQ (input ("PalmUp"), 0.0f);

    // A quarter turn about x: roll 0.25, palm right.
    const float h = std::sqrt (0.5f);
    // The opposite quarter turn comes first: m21 is then +1 and m22 about 0, so roll is 0.5 + 0.25
    // = 0.75, in the palm left band. The next quaternion has to move the tilt across to palm
    // right.
    quaternion (h, -h, 0.0f, 0.0f);
    EXPECT_NEAR (input ("Roll"), 0.75f, 1e-6f);
    quaternion (h, h, 0.0f, 0.0f);
    EXPECT_NEAR (input ("Roll"), 0.25f, 1e-6f);
    EXPECT_EQ (glove->getPalmTilt(), 1);
    EXPECT_EQ (input ("PalmRight"), 1.0f);
    EXPECT_EQ (input ("PalmDown"), 0.0f);
}

TEST_F (GloveProcessing, SetForwardsMakesTheCurrentHeadingYawHalf)
{
    // Half the angle goes into the quaternion. With these values atan2 gives -0.8, so yaw is 0.5 +
    // 0.8 / (2 pi), about 0.627, which clears the 0.1 margin checked below.
    const float c = std::cos (0.4f), s = std::sin (0.4f); // 0.8 rad about z
    quaternion (c, 0.0f, 0.0f, s);
    EXPECT_GT (std::abs (input ("Yaw") - 0.5f), 0.1f);

    // Takes its reference from the quaternion received last, so one must have arrived before. The
    // test reads the new yaw only after sending the same orientation again.
    glove->setForwards();
    quaternion (c, 0.0f, 0.0f, s);
    EXPECT_NEAR (input ("Yaw"), 0.5f, 1e-6f);
    EXPECT_NEAR (input ("Pitch"), 0.5f, 1e-6f);
}

TEST_F (GloveProcessing, BendValuesInSensorOrderWithTheirAverage)
{
    bendInArgumentOrder ({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f});
    EXPECT_FLOAT_EQ (input ("Little"), 0.8f);
    EXPECT_FLOAT_EQ (input ("RingDistal"), 0.7f);
    EXPECT_FLOAT_EQ (input ("IndexProximal"), 0.2f);
    EXPECT_FLOAT_EQ (input ("Thumb"), 0.1f);
    // The mean of the eight values: 3.6 / 8 = 0.45.
    EXPECT_FLOAT_EQ (input ("FlexAverage"), 0.45f);
    EXPECT_EQ (glove->getNumMessagesHandled(), 1u);

    // Seven or nine arguments change nothing and count nothing.
    bendInArgumentOrder ({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    // The count must be exactly eight. A message of another length is dropped whole instead of
    // being applied in part, and the handled counter still reads 1.
    bendInArgumentOrder ({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_FLOAT_EQ (input ("Little"), 0.8f);
    EXPECT_EQ (glove->getNumMessagesHandled(), 1u);

    // Integer arguments are read bit for bit as floats.
    OscMessage ints ("/glove/bend");
    for (int i = 0; i < 8; ++i)
    {
        const float f = 0.25f * (float) i;
        int32_t bits;
        std::memcpy (&bits, &f, sizeof (bits));
        ints.addInt (bits);
    }
    message (ints);
    // The last argument is 0.25 * 7 = 1.75, which also shows that an uncalibrated value is passed
    // on without being limited to 1.
    EXPECT_FLOAT_EQ (input ("Little"), 1.75f);
    EXPECT_FLOAT_EQ (input ("Thumb"), 0.0f);
}

TEST_F (GloveProcessing, ButtonInputsChangeOnlyWithTheButton)
{
    // A release without a press before it is counted as handled but is no change of state, so
    // ButtonUp keeps its initial 0 instead of going to 1.
    message (OscMessage ("/glove/button", false)); // not down yet: nothing
    EXPECT_EQ (glove->getNumMessagesHandled(), 1u);
    EXPECT_EQ (input ("ButtonUp"), 0.0f);

    message (OscMessage ("/glove/button", true));
    EXPECT_TRUE (glove->isButtonDown());
    EXPECT_EQ (input ("ButtonUp"), 0.0f);
    EXPECT_EQ (input ("ButtonDown"), 1.0f);

    message (OscMessage ("/glove/button", false));
    EXPECT_EQ (input ("ButtonUp"), 1.0f);
    EXPECT_EQ (input ("ButtonDown"), 0.0f);

    // Wrong argument kinds are ignored.
    OscMessage wrong ("/glove/button");
    wrong.addInt (1);
    message (wrong);
    EXPECT_FALSE (glove->isButtonDown());
}

TEST_F (GloveProcessing, ButtonBehaviourSetsForwardsOnceOnTheMessageThread)
{
    glove->getTree().setProperty (NgimuGloveIds::PredefinedButtonBehaviour, 1, nullptr);
    const float c = std::cos (0.4f), s = std::sin (0.4f);
    quaternion (c, 0.0f, 0.0f, s);

    message (OscMessage ("/glove/button", true));
    // The press only posts the action, so the loop must run before the next quaternion. There is
    // no state to wait for here, since the effect shows only in the yaw computed afterwards, hence
    // a fixed time.
    pumpFor (20);
    quaternion (c, 0.0f, 0.0f, s);
    EXPECT_NEAR (input ("Yaw"), 0.5f, 1e-6f);

    // A second press without release repeats nothing; the new heading stays forward-relative.
    quaternion (1.0f, 0.0f, 0.0f, 0.0f);
    message (OscMessage ("/glove/button", true));
    pumpFor (20);
    quaternion (1.0f, 0.0f, 0.0f, 0.0f);
    // Forwards is still the 0.8 rad heading, so identity reads about 0.127 away from the middle.
    // Had the repeated press set forwards again, yaw would be 0.5.
    EXPECT_GT (std::abs (input ("Yaw") - 0.5f), 0.1f);
}

TEST_F (GloveProcessing, HandMessageSetsTheHandOnTheMessageThread)
{
    // The argument answers "is this the left hand", so false means right.
    message (OscMessage ("/glove/left", false));
    EXPECT_EQ (glove->getHandLetter(), 'L'); // not yet: posted
    ASSERT_TRUE (pumpUntil ([&] { return glove->getHandLetter() == 'R'; }));

    // The next quaternion uses the right hand's mirror.
    quaternion (1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE (input ("Yaw") == 0.0f || input ("Yaw") == 1.0f);

    message (OscMessage ("/glove/left", true));
    EXPECT_TRUE (pumpUntil ([&] { return glove->getHandLetter() == 'L'; }));
}

TEST_F (GloveProcessing, DirectionAndMovementInputs)
{
    // Direction 3 is the fourth direction input, "Right". One call sets the six single inputs,
    // exactly one of them to 1, and puts the number itself into CurrentDirection.
    glove->directionChanged (nullptr, 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (glove->getInput (NgimuGlove::firstDirectionInput + i)->getValue(), i == 3 ? 1.0f : 0.0f);
    EXPECT_EQ (input ("CurrentDirection"), 3.0f);
    EXPECT_EQ (glove->getCurrentDirection(), 3);

    struct Case
    {
        int movement;
        const char* input;
    };
    // Movement numbers do not follow the order of the inputs, where DrumHit comes before
    // WristFlick and Slap. The strength goes to the input unchanged.
    for (const auto& c : {Case{0, "WristFlick"}, Case{1, "Slap"}, Case{2, "DrumHit"}})
    {
        glove->movementDetected (nullptr, c.movement, 0.75f);
        EXPECT_EQ (input (c.input), 0.75f);
    }
}

TEST_F (GloveProcessing, BatteryReportsGoToTheLogAndTheListeners)
{
    NgimuBatteryStatus report;
    report.percentage = 80.0f;
    report.minutesRemaining = 95.0f;
    report.voltage = 3.9f;
    report.current = -120.0f;
    report.isCharging = true;
    glove->batteryReceived (nullptr, report);

    // The board's own figure, 80 percent as a fraction, is there without pumping. The percentage
    // sent to listeners is a different number: (3.9 - 3.2) / 0.9, about 0.78.
    EXPECT_FLOAT_EQ (glove->getBoardBatteryLevel(), 0.8f);
    // Waits for the charging flag alone; the checks after it count on the percentage and the
    // minutes having been sent by then.
    ASSERT_TRUE (pumpUntil ([&] { return !status.last (DeviceIds::BatteryIsCharging).isVoid(); }));
    // The level is estimated from the voltage: the first report fills the average.
    EXPECT_NEAR ((float) status.last (DeviceIds::BatteryPercentage), (3.9f - 3.2f) / 0.9f, 1e-5f);
    EXPECT_FLOAT_EQ ((float) status.last (DeviceIds::BatteryMinutesRemaining), 95.0f);
    EXPECT_EQ ((int) status.last (DeviceIds::BatteryIsCharging), 1);

    const auto& samples = glove->getBatteryLog().getSamples();
    ASSERT_EQ (samples.size(), 1u);
    EXPECT_FLOAT_EQ (samples[0].voltage, 3.9f);
    EXPECT_FLOAT_EQ (samples[0].current, -120.0f);
    EXPECT_TRUE (samples[0].isCharging);
    EXPECT_GT (samples[0].timeMs, 0);
}

TEST_F (GloveProcessing, LedOutputsWithoutABoardStillUpdateTheColourAndTellTheViews)
{
    glove->sendOutput (NgimuGloveIds::LEDColour, "ff102030", 1.0f);
    // The colour changes inside the call, while the listeners hear of it through the message loop,
    // hence the wait that follows.
    EXPECT_EQ (glove->getLedColour(), 0xff102030u);
    ASSERT_TRUE (pumpUntil ([&] { return !status.last (DeviceIds::LEDColour).isVoid(); }));
    EXPECT_EQ (status.last (DeviceIds::LEDColour).toString(), "ff102030");

    // The gradient: range start gives colour 1, range end colour 2, in between halfway.
    const auto gradient =
        DeviceOutputValue::encodeColourGradient (juce::Colour (0xff000000), juce::Colour (0xffc8c8c8), 1.0f, 127.0f);
    struct Case
    {
        float value;
        uint32_t colour;
    };
    // Values outside 1..127 take the nearer end colour. In the middle, (64 - 1) / 126 = 0.5, and
    // half of 0xc8 (200) is 0x64 (100) per channel.
    for (const auto& c : {Case{127.0f, 0xffc8c8c8}, Case{500.0f, 0xffc8c8c8}, Case{1.0f, 0xff000000},
                          Case{-3.0f, 0xff000000}, Case{64.0f, 0xff646464}})
    {
        glove->sendOutput (NgimuGloveIds::LEDColourGradient, gradient, c.value);
        EXPECT_EQ (glove->getLedColour(), c.colour) << c.value;
    }

    // A range of one point has no gradient: colour 1 whatever the value.
    const auto point =
        DeviceOutputValue::encodeColourGradient (juce::Colour (0xff112233), juce::Colour (0xffc8c8c8), 5.0f, 5.0f);
    for (const float value : {0.0f, 5.0f, 100.0f})
    {
        // With equal ends the position in the range would be a division by zero, so this case
        // needs a branch of its own.
        glove->sendOutput (NgimuGloveIds::LEDColourGradient, point, value);
        EXPECT_EQ (glove->getLedColour(), 0xff112233u) << value;
    }
}

//==============================================================================
TEST_F (GloveProcessing, CalibrationWhileCalibratingFinishesWithoutADialog)
{
    Answerer answerer;
    const DialogService::ScopedAnswerer scope (answerer);

    // The dialog opens; bend data arrive while it is open.
    answerer.whileOpen = [&]
    {
        // The two messages give each sensor a seen range of 0 to 0.5. They arrive inside
        // runFlexCalibration, which does not return until the box is answered.
        bendInArgumentOrder ({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
        bendInArgumentOrder ({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    };
    glove->runFlexCalibration();
    ASSERT_EQ (answerer.questions.size(), 1u);
    EXPECT_EQ (answerer.questions[0].title, "Calibrating...");
    EXPECT_EQ (answerer.questions[0].message,
               "Close and open your hand slowly for about 10 seconds. Click 'OK' when done.");
    EXPECT_EQ (glove->getFlexCalibrationState(), RangeCalibration::finished);
    const auto stored = glove->getTree()[NgimuGloveIds::CalibrationParameters].toString();
    EXPECT_TRUE (stored.isNotEmpty());

    bendInArgumentOrder ({0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f});
    // The stored range is applied from now on: (0.25 - 0) / (0.5 - 0) = 0.5.
    EXPECT_FLOAT_EQ (input ("Little"), 0.5f);

    // Started again and closed without data: back to idle with the stored calibration.
    answerer.whileOpen = nullptr;
    // Starting again must not throw away the old range before new data exist, because closing the
    // box at once has to leave both the stored text and the scaling as they were.
    glove->runFlexCalibration();
    EXPECT_EQ (answerer.questions.size(), 2u);
    EXPECT_EQ (glove->getTree()[NgimuGloveIds::CalibrationParameters].toString(), stored);
    bendInArgumentOrder ({0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f});
    EXPECT_FLOAT_EQ (input ("Little"), 0.5f);

    // Already calibrating: the button finishes at once, no dialog.
    auto* calibration = glove.get();
    answerer.whileOpen = [&, calibration]
    {
        bendInArgumentOrder ({0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f});
        EXPECT_EQ (calibration->getFlexCalibrationState(), RangeCalibration::calibrating);
        // A nested call, made while the outer one still waits for its box. It ends the calibration
        // itself, and the outer call must cope with finding it finished when the box closes. The
        // total of three questions shows that the nested call asked none.
        calibration->runFlexCalibration(); // the panel's button pressed again while the box is up
        EXPECT_EQ (calibration->getFlexCalibrationState(), RangeCalibration::finished);
    };
    glove->runFlexCalibration();
    EXPECT_EQ (answerer.questions.size(), 3u);
}

TEST_F (GloveProcessing, CalibrationClosedWithoutDataOnAnUncalibratedGloveStaysIdle)
{
    Answerer answerer;
    const DialogService::ScopedAnswerer scope (answerer);
    // Unlike the second run in the test before, there is no earlier calibration to fall back on,
    // so the state returns to idle and nothing is written to the node.
    glove->runFlexCalibration();
    EXPECT_EQ (glove->getFlexCalibrationState(), RangeCalibration::idle);
    EXPECT_EQ (glove->getTree()[NgimuGloveIds::CalibrationParameters].toString(), "");
}

TEST_F (GloveProcessing, PostureInputsFollowTheClassifierAndTheTrainingSetIsStored)
{
    // Adds a small ripple, 0 to 0.008 in five steps, so the examples of one posture are close
    // together but not identical.
    const auto frame = [this] (float level, int i)
    {
        const float v = level + 0.002f * (float) (i % 5);
        bendInArgumentOrder ({v, v, v, v, v, v, v, v});
    };

    auto& classifier = glove->getPostureClassifier();
    // addExample takes only the posture number and labels the bend values received last, so each
    // frame has to be sent before its call.
    for (int i = 0; i < 10; ++i)
    {
        frame (0.1f, i);
        classifier.addExample (0);
        frame (0.9f, i);
        classifier.addExample (3);
    }
    classifier.train();
    // Training finishes later, through the message loop; frames sent before that would not be
    // classified by the new examples.
    ASSERT_TRUE (pumpUntil ([&] { return classifier.isTrained(); }));
    EXPECT_TRUE (glove->getTree()[NgimuGloveIds::PostureTrainingSet].toString().isNotEmpty());

    const auto postures = [this]
    {
        std::vector<float> v;
        for (int i = 0; i < NgimuGlove::numPostures; ++i)
            v.push_back (glove->getInput (NgimuGlove::firstPostureInput + i)->getValue());
        return v;
    };
    const auto only = [] (int posture)
    {
        std::vector<float> v (NgimuGlove::numPostures, 0.0f);
        if (posture >= 0)
            v[(size_t) posture] = 1.0f;
        return v;
    };

    // Two agreeing frames report Fist (posture 0); a differing frame ends it; two more give posture 3.
    for (int i = 0; i < NgimuGlove::numPostures; ++i)
        glove->setInputValueAt (NgimuGlove::firstPostureInput + i, 0.5f); // untouched while nothing is new

    // A single frame is not enough to report a posture, which keeps one stray reading from
    // switching it.
    frame (0.1f, 0);
    EXPECT_EQ (postures(), std::vector<float> (NgimuGlove::numPostures, 0.5f));
    frame (0.1f, 1);
    EXPECT_EQ (glove->getCurrentPosture(), 0);
    EXPECT_EQ (postures(), only (0));

    // The current posture ends on the first differing frame, although the new one needs a second.
    // In between no posture is active and all nine inputs are 0.
    frame (0.9f, 2);
    EXPECT_EQ (glove->getCurrentPosture(), -1);
    EXPECT_EQ (postures(), only (-1));
    frame (0.9f, 3);
    EXPECT_EQ (glove->getCurrentPosture(), 3);
    EXPECT_EQ (postures(), only (3));

    // A glove made from the stored node recognises the same postures, once it has trained.
    auto copy = std::make_shared<NgimuGlove> (glove->getTree().createCopy());
    ASSERT_TRUE (pumpUntil ([&] { return copy->getPostureClassifier().isTrained(); }));
    for (int i = 0; i < 2; ++i)
    {
        OscMessage bend ("/glove/bend");
        for (int k = 0; k < 8; ++k)
            bend.addFloat (0.9f);
        copy->messageReceived (nullptr, bend);
    }
    EXPECT_EQ (copy->getCurrentPosture(), 3);
}

TEST_F (GloveProcessing, SensorAxesAreTurnedSoThatABoardZSpikeIsADrumHit)
{
    // Hand 0: the drum-hit detector sees -z of the turned record, that is the board's own z.
    const auto sensors = [this] (float gyroZ)
    {
        // Only the third value varies; the sixth stays at 1 throughout, so the spike is the one
        // thing that can set off a detection.
        const float values[9] = {0.0f, 0.0f, gyroZ, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
        glove->sensorsReceived (nullptr, values);
    };

    // The detector needs the whole course of rest, rise to 600 and fall, not just the peak. The
    // input still holds its strength after the closing zeros, so it can be read at the end.
    for (float z : {0.0f, 0.0f, 300.0f, 600.0f, 300.0f, 0.0f, 0.0f})
        sensors (z);

    EXPECT_GT (input ("DrumHit"), 0.0f);
    EXPECT_LE (input ("DrumHit"), 1.0f);
    EXPECT_EQ (input ("Slap"), 0.0f);
    EXPECT_EQ (glove->getRateIndicator().getNumChannels(), 2);

    // The opposite direction is no drum hit.
    auto other = std::make_shared<NgimuGlove> (makeGloveNode (0));
    for (float z : {0.0f, 0.0f, -300.0f, -600.0f, -300.0f, 0.0f, 0.0f})
    {
        const float values[9] = {0.0f, 0.0f, z, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
        other->sensorsReceived (nullptr, values);
    }
    EXPECT_EQ (other->getInput (NgimuGlove::drumHitInput)->getValue(), 0.0f);
}

TEST_F (GloveProcessing, SetForwardsOutputActsWhateverTheValue)
{
    const float c = std::cos (0.4f), s = std::sin (0.4f);
    quaternion (c, 0.0f, 0.0f, s);
    // Sent with value 0, which for a switch-like output could mean "off"; the heading must be
    // taken all the same.
    glove->sendOutput (NgimuGloveIds::SetForwards, 0, 0.0f);
    quaternion (c, 0.0f, 0.0f, s);
    EXPECT_NEAR (input ("Yaw"), 0.5f, 1e-6f);
}
