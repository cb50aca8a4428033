// The suit device without its link: its inputs, properties and posture
// names, the inputs one frame sets, both posture classifiers, and whether the
// add-device menu offers it.

#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "inputdevices/XsensController.h"
#include "inputdevices/XsensIds.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Records = std::array<XsensSegmentRecord, XsensFrame::numRecords>;

// The node holds a type and an id and nothing else, so whatever a test finds on it beyond those
// two was put there by the controller when it bound to the node.
juce::ValueTree makeSuitNode()
{
    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, XsensIds::deviceType.toString(), nullptr);
    node.setProperty (DeviceIds::DeviceUniqueId, 23456, nullptr);
    return node;
}

/** Standing, every orientation identity; the feet a little apart. */
Records standingBody()
{
    // The default record already carries the identity orientation (w is the half 0x3c00, which is
    // 1), so the loop fills positions alone.
    Records records{};
    for (size_t k = 0; k < records.size(); ++k)
    {
        // Gives each record its own height and depth: record 0 is at (0, 1, 0), record 5 at (0.1,
        // 0.8, 0.05). Equal positions would let a test pass although two segments had been mixed
        // up.
        records[k].position[0] = 0.1f * float (k % 4);
        records[k].position[1] = 1.0f - 0.04f * float (k);
        records[k].position[2] = 0.01f * float (k);
    }
    return records;
}

/** The same body standing on its right leg, the left foot raised. */
Records leftFootRaised()
{
    auto records = standingBody();
    // The offsets are large beside the 0.04 step between neighbouring records, so the classifiers
    // get two clearly separate clusters. The arm records keep their standing values, which lets
    // the upper body still read as standing.
    records[XsensBody::leftLowerLeg].position[1] += 0.3f;
    records[XsensBody::leftFoot].position[1] += 0.6f;
    records[XsensBody::leftFoot].position[2] += 0.4f;
    return records;
}

/** The same body with both arms raised. */
Records armsRaised()
{
    auto records = standingBody();
    // Changes arm records alone. The legs stay as in standingBody, and the posture tests count on
    // the lower half still being recognised as standing.
    for (int k : {XsensBody::leftLowerArm, XsensBody::rightLowerArm, XsensBody::leftHand, XsensBody::rightHand})
        records[(size_t) k].position[1] += 0.8f;
    return records;
}

// Frames are handed straight to the controller, so no socket, streamer or device thread takes part
// and inputs can be read right after the call that sets them.
struct SuitDevice : ::testing::Test
{
    // The result of getInput is dereferenced unchecked, so the name must be one the suit declares.
    // A misspelt one ends the run instead of failing an expectation.
    float value (const juce::String& input) const { return suit->getInput (suit->getInputIndex (input))->getValue(); }

    juce::String description (const juce::String& input) const
    {
        return suit->getInput (suit->getInputIndex (input))->description;
    }

    // Returns the nine values in posture order, so a whole body half is compared in one
    // expectation and a qualifier left set by an earlier posture shows up too.
    std::vector<float> postureInputs (bool lower) const
    {
        std::vector<float> values;
        for (int i = 0; i < 9; ++i)
            values.push_back (
                value (lower ? XsensIds::lowerBodyPostureInput (i) : XsensIds::upperBodyPostureInput (i)));
        return values;
    }

    // Passes a bare pointer without a count, so the array must have room for numRecords records.
    // The Records type guarantees that.
    void frame (const Records& records) { suit->processFrame (records.data()); }

    // Must stay declared before suit, since members are initialised in declaration order and the
    // controller is built from this node. A ValueTree is a handle to shared data, so properties
    // set here later also reach the suit.
    juce::ValueTree node = makeSuitNode();
    std::shared_ptr<XsensController> suit = std::make_shared<XsensController> (node);
};
} // namespace

// The inputs lie in a fixed order that the index arithmetic below relies on: 9 lower postures, 9
// upper postures, 24 segments with 3 axes each, then 4 body features, giving 9 + 9 + 72 + 4 = 94.
TEST_F (SuitDevice, DeclaresNinetyFourInputsInFourSets)
{
    ASSERT_EQ (suit->getNumInputs(), 94);
    ASSERT_EQ (suit->getNumInputSets(), 4);
    EXPECT_EQ (suit->getInputSetName (0), "Lower Body Posture");
    EXPECT_EQ (suit->getInputSetName (1), "Upper Body Posture");
    EXPECT_EQ (suit->getInputSetName (2), "Position");
    EXPECT_EQ (suit->getInputSetName (3), "Body Features");

    const auto names = XsensController::getDefaultPostureNames();
    ASSERT_EQ (names.size(), 9);
    EXPECT_EQ (names[4], "Posture 5");
    EXPECT_EQ (names[8], "Posture 9");

    for (int i = 0; i < 9; ++i)
    {
        const auto* lower = suit->getInput (i);
        const auto* upper = suit->getInput (9 + i);
        EXPECT_EQ (lower->name, "LowerBodyPosture" + juce::String (i + 1));
        EXPECT_EQ (upper->name, "UpperBodyPosture" + juce::String (i + 1));
        EXPECT_EQ (lower->type, 2);
        EXPECT_EQ (upper->type, 2);
        EXPECT_EQ (lower->inputSetIndex, 0);
        EXPECT_EQ (upper->inputSetIndex, 1);
        EXPECT_EQ (lower->description, names[i]);
        EXPECT_EQ (upper->description, names[i]);
    }

    // The spelling is part of the input identifiers. Other tests look inputs up by these exact
    // strings, so changing it here or in the device breaks the match.
    const char* axes[] = {"XPostion", "YPostion", "ZPostion"};
    for (int segment = 0; segment < 24; ++segment)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            // Positions start after the 18 posture inputs. Segment 23, axis 2 gives 18 + 69 + 2 =
            // 89, the last position input, which is checked by name below.
            const auto* input = suit->getInput (18 + 3 * segment + axis);
            EXPECT_EQ (input->name, juce::String (XsensBody::segmentNames[(size_t) segment]) + axes[axis]);
            EXPECT_EQ (input->type, 3);
            EXPECT_EQ (input->inputSetIndex, 2);
            EXPECT_TRUE (input->description.isEmpty());
        }
    }
    EXPECT_EQ (suit->getInput (18)->name, "HipsXPostion");
    EXPECT_EQ (suit->getInput (89)->name, "JawZPostion");

    const char* features[][2] = {{"HandsDistance", "Hands Distance"},
                                 {"HeadAngle", "Head Angle"},
                                 {"LeftHandAngle", "Left Hand Angle"},
                                 {"RightHandAngle", "Right Hand Angle"}};
    for (int i = 0; i < 4; ++i)
    {
        // The features follow the last position input: 18 + 72 = 90.
        const auto* input = suit->getInput (90 + i);
        EXPECT_EQ (input->name, features[i][0]);
        EXPECT_EQ (input->description, features[i][1]);
        EXPECT_EQ (input->type, 3);
        EXPECT_EQ (input->inputSetIndex, 3);
    }

    // Nothing is made of the per-segment angle identifiers, and there are no outputs.
    EXPECT_FALSE (suit->hasInput ("HipsPitch"));
    EXPECT_EQ (suit->getNumOutputs(), 0);
}

// Covers both directions of binding: a bare node is filled with defaults, while a node that
// already has names keeps them and loses a property the device does not know.
TEST_F (SuitDevice, BindingGivesTheNodeItsDefaultsAndKeepsStoredNames)
{
    EXPECT_EQ (node[DeviceIds::UserDeviceName].toString(), "Xsens");
    EXPECT_EQ (node[XsensIds::LowerBodyPostureTrainingSet].toString(), "");
    EXPECT_EQ (node[XsensIds::UpperBodyPostureTrainingSet].toString(), "");
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (node[XsensIds::lowerBodyPostureName (i)].toString(), XsensController::getDefaultPostureNames()[i]);
        EXPECT_EQ (node[XsensIds::upperBodyPostureName (i)].toString(), XsensController::getDefaultPostureNames()[i]);
    }

    // The properties have to be set before the controller is constructed, because the test is
    // about what binding does with values already there. Name indices count from 0 and inputs from
    // 1, so index 1 belongs to LowerBodyPosture2 and index 8 to UpperBodyPosture9.
    auto stored = makeSuitNode();
    stored.setProperty (XsensIds::lowerBodyPostureName (1), "Lunge", nullptr);
    stored.setProperty (XsensIds::upperBodyPostureName (8), "Wave", nullptr);
    stored.setProperty ("SomethingOld", 1, nullptr);
    XsensController loaded (stored);

    EXPECT_EQ (loaded.getInput (loaded.getInputIndex ("LowerBodyPosture2"))->description, "Lunge");
    EXPECT_EQ (loaded.getInput (loaded.getInputIndex ("UpperBodyPosture9"))->description, "Wave");
    EXPECT_EQ (loaded.getInput (loaded.getInputIndex ("UpperBodyPosture2"))->description, "Open");
    // The test's own handle shows the removal because it shares its data with the tree the
    // controller was given.
    EXPECT_FALSE (stored.hasProperty ("SomethingOld"));
}

TEST_F (SuitDevice, RenamingAPostureChangesOnlyThatInputsDescription)
{
    // A snapshot of all 94 descriptions, so the loop after the renaming can show that 93 of them
    // stayed the same.
    std::vector<juce::String> before;
    for (int i = 0; i < suit->getNumInputs(); ++i)
        before.push_back (suit->getInput (i)->description);

    // No message loop is pumped before the check, so the description has to follow within this
    // very call. Index 2 is the input numbered 3.
    node.setProperty (XsensIds::upperBodyPostureName (2), "Arms Crossed", nullptr);

    for (int i = 0; i < suit->getNumInputs(); ++i)
    {
        const auto* input = suit->getInput (i);
        EXPECT_EQ (input->description,
                   input->name == "UpperBodyPosture3" ? juce::String ("Arms Crossed") : before[(size_t) i])
            << input->name;
    }

    // Through the posture panel's value.
    auto name = suit->getPostureNameValue (&suit->getLowerBodyClassifier(), 3);
    // Assigning to a juce::Value writes through to the property it refers to, so this reaches the
    // node and from there the input's description.
    name = "Kneel";
    EXPECT_EQ (node[XsensIds::lowerBodyPostureName (3)].toString(), "Kneel");
    EXPECT_EQ (description ("LowerBodyPosture4"), "Kneel");
    // The same index in the other half still has its default name: the classifier's address
    // decides which half's property the value refers to.
    EXPECT_EQ (suit->getPostureNameValue (&suit->getUpperBodyClassifier(), 3).toString(), "Crossed");
}

// Both classifiers report to the same controller, which tells them apart by address. Two different
// strings are stored, so swapped or shared properties would be noticed.
TEST_F (SuitDevice, EachClassifierStoresItsTrainingSetInItsOwnProperty)
{
    suit->storePostureTrainingSet (&suit->getLowerBodyClassifier(), "bG93ZXI=");
    suit->storePostureTrainingSet (&suit->getUpperBodyClassifier(), "dXBwZXI=");
    EXPECT_EQ (node[XsensIds::LowerBodyPostureTrainingSet].toString(), "bG93ZXI=");
    EXPECT_EQ (node[XsensIds::UpperBodyPostureTrainingSet].toString(), "dXBwZXI=");
    EXPECT_EQ (&suit->getDeviceState(), &suit->getTree());
    EXPECT_EQ (suit->getLowerBodyClassifier().getNumFeatures(), 18);
    EXPECT_EQ (suit->getUpperBodyClassifier().getNumFeatures(), 30);
}

// The expected positions come from a Pose updated with the same records, so exact equality is
// right: the device has to pass the numbers on without altering them.
TEST_F (SuitDevice, AFrameSetsEveryPositionAndBodyFeatureInput)
{
    auto records = standingBody();
    records[XsensBody::rightHand].position[0] = 0.9f;
    records[XsensBody::leftHand].position[0] = -0.4f;
    frame (records);

    XsensBody::Pose pose;
    pose.update (records.data());

    // Stops at 23 because segment 23, the Jaw, is tested separately below.
    for (int k = 0; k < 23; ++k)
    {
        const char* segment = XsensBody::segmentNames[(size_t) k];
        SCOPED_TRACE (segment);
        EXPECT_EQ (value (XsensIds::positionInput (segment, 0)), pose.positions[(size_t) k].x);
        EXPECT_EQ (value (XsensIds::positionInput (segment, 1)), pose.positions[(size_t) k].y);
        EXPECT_EQ (value (XsensIds::positionInput (segment, 2)), pose.positions[(size_t) k].z);
    }
    // Heights in standingBody differ by multiples of 0.04, so this 0.1 cannot be the distance
    // between two records. The head is placed relative to the neck.
    EXPECT_FLOAT_EQ (value ("HeadYPostion"), value ("NeckYPostion") - 0.1f);
    // The difference in x alone, 0.9 - (-0.4) = 1.3. The two hands also differ in y and z, which
    // does not enter the result.
    EXPECT_FLOAT_EQ (value ("HandsDistance"), 1.3f);
    EXPECT_FLOAT_EQ (value ("HeadAngle"), 10.0f / 90.0f);
    // A hand in line with its lower arm has a bend of 0 degrees and gives (90 - 0) / 180 = 0.5, so
    // the middle of the scale is the resting value, not zero.
    EXPECT_FLOAT_EQ (value ("LeftHandAngle"), 0.5f);
    EXPECT_FLOAT_EQ (value ("RightHandAngle"), 0.5f);

    // The Jaw has no record: its inputs never change.
    for (const char* jaw : {"JawXPostion", "JawYPostion", "JawZPostion"})
        EXPECT_EQ (value (jaw), 0.0f);

    // Untrained classifiers change no posture input.
    EXPECT_EQ (postureInputs (true), std::vector<float> (9, 0.0f));
    // One frame queues 23 * 3 = 69 positions and 4 features. The Jaw and the untrained postures
    // add nothing.
    EXPECT_EQ (suit->getNumQueuedInputValues(), 73);
}

TEST_F (SuitDevice, NonFiniteHalvesAndPositionsArePassedOnUnclamped)
{
    auto records = standingBody();
    records[0].orientation = {0x7e00, 0, 0, 0x3c00}; // NaN in the hips
    records[XsensBody::leftHand].position[0] = std::numeric_limits<float>::infinity();
    frame (records);

    // NaN is unequal to itself, so this needs isnan; an EXPECT_EQ against NaN would fail even for
    // the right value.
    EXPECT_TRUE (std::isnan (value ("LeftHandXPostion")));
    EXPECT_TRUE (std::isnan (value ("HeadAngle")));
    EXPECT_EQ (value ("HipsXPostion"), 0.0f); // the hips stay at the origin

    // Starts again from a clean body, so the NaN in the hips no longer spreads and each result
    // below can be traced to one changed record.
    records = standingBody();
    records[XsensBody::rightHand].position[0] = 1.0e30f;
    records[XsensBody::leftLowerArm].orientation = {0, 0x7c00, 0, 0x3c00}; // infinity
    frame (records);
    EXPECT_GT (value ("HandsDistance"), 1.0e29f); // far beyond 1: nothing is clamped
    EXPECT_TRUE (std::isnan (value ("LeftHandAngle")));
    // The broken orientation belongs to the left lower arm, so the right hand still gives its
    // resting value.
    EXPECT_FLOAT_EQ (value ("RightHandAngle"), 0.5f);
}

TEST_F (SuitDevice, AMutedSuitQueuesNothing)
{
    node.setProperty (DeviceIds::Mute, true, nullptr);
    // The suit takes up the mute through the message loop, so the test has to wait. A frame
    // processed too early would still queue its 73 values.
    ASSERT_TRUE (zarvin::test::pumpUntil ([this] { return suit->isMuted(); }, 2000));
    frame (standingBody());
    EXPECT_EQ (suit->getNumQueuedInputValues(), 0);
}

// Runs the whole posture path: examples from frames, training, storing, then recognition. The
// later checks depend on the order of the frames, since a posture is decided from the newest frame
// together with the one before it.
TEST_F (SuitDevice, TrainedPosturesSetOneOfNineQualifiersPerBodyHalf)
{
    // Lower body: standing is posture 1, the raised foot posture 5.
    auto& lower = suit->getLowerBodyClassifier();
    auto& upper = suit->getUpperBodyClassifier();
    for (int i = 0; i < 5; ++i)
    {
        // addExample records the features of the latest frame, so each call must directly follow
        // the frame it labels. After five rounds each classifier has ten examples, five for each
        // of its two postures.
        frame (standingBody());
        lower.addExample (0);
        upper.addExample (0);
        frame (leftFootRaised());
        lower.addExample (4);
        frame (armsRaised());
        upper.addExample (2);
    }
    lower.train();
    upper.train();
    // Built on workers, put in place from the message loop.
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return lower.isTrained() && upper.isTrained(); }));
    EXPECT_TRUE (node[XsensIds::LowerBodyPostureTrainingSet].toString().isNotEmpty());
    EXPECT_TRUE (node[XsensIds::UpperBodyPostureTrainingSet].toString().isNotEmpty());
    EXPECT_NE (node[XsensIds::LowerBodyPostureTrainingSet], node[XsensIds::UpperBodyPostureTrainingSet]);

    const std::vector<float> none (9, 0.0f);
    auto only = [] (int index)
    {
        std::vector<float> values (9, 0.0f);
        values[(size_t) index] = 1.0f;
        return values;
    };

    // Two agreeing frames make a posture.
    frame (leftFootRaised());
    // The frame before this pair was armsRaised, whose legs are standing, so the first raised foot
    // still disagrees with its predecessor and the second one settles the posture.
    frame (leftFootRaised());
    EXPECT_EQ (postureInputs (true), only (4));
    EXPECT_EQ (postureInputs (false), only (0)); // the arms hang down

    // No change: the inputs are left as they are.
    for (int i = 0; i < 9; ++i)
        suit->setInputValue (juce::Identifier (XsensIds::lowerBodyPostureInput (i)), 0.5f);
    // The 0.5 written above is a value the classifier would not set. Finding it afterwards proves
    // that a repeated posture writes nothing, which checking for 1 could not show.
    frame (leftFootRaised());
    EXPECT_EQ (postureInputs (true), std::vector<float> (9, 0.5f));

    // Disagreeing frames: no posture, all nine cleared.
    frame (standingBody());
    // The lower results are now posture 5 followed by posture 1, so neither holds until another
    // standing frame arrives.
    EXPECT_EQ (postureInputs (true), none);

    frame (armsRaised());
    frame (armsRaised());
    EXPECT_EQ (postureInputs (false), only (2));
    // Raising the arms leaves the legs standing, so the lower half has meanwhile seen agreeing
    // frames and moved from none to posture 1.
    EXPECT_EQ (postureInputs (true), only (0));
}

TEST_F (SuitDevice, StoredTrainingSetsAreLoadedWhenTheNodeIsBound)
{
    auto& lower = suit->getLowerBodyClassifier();
    for (int i = 0; i < 4; ++i)
    {
        frame (standingBody());
        lower.addExample (1);
        frame (leftFootRaised());
        lower.addExample (3);
    }
    lower.train();
    // Has to come before the copy: the training set is in the node once the classifier is trained,
    // and an earlier copy could miss it.
    ASSERT_TRUE (zarvin::test::pumpUntil ([&] { return lower.isTrained(); }));

    // A deep copy, so the second controller shares no data with the first and can know the
    // examples only through the stored property.
    auto copy = node.createCopy();
    XsensController loaded (copy);
    EXPECT_TRUE (zarvin::test::pumpUntil ([&] { return loaded.getLowerBodyClassifier().isTrained(); }));
    EXPECT_FALSE (loaded.getUpperBodyClassifier().isTrained());
    EXPECT_EQ (loaded.getLowerBodyClassifier().getNumExamples(), 8);

    const auto records = leftFootRaised();
    loaded.processFrame (records.data());
    // The second frame is needed because a single one sets no posture. The raised foot was
    // labelled 3, which is LowerBodyPosture4.
    loaded.processFrame (records.data());
    EXPECT_EQ (loaded.getInput (loaded.getInputIndex ("LowerBodyPosture4"))->getValue(), 1.0f);
}

// A handshake sent to one host accepts that host alone. A broadcast accepts this computer and
// hosts on the networks of its adapters.
TEST (XsensReplySenders, AReplyMayComeOnlyFromWhereTheHandshakeWent)
{
    constexpr uint32_t broadcast = 0xffffffff;
    const std::vector<uint32_t> adapters{0xc0a80114, 0x0a000005}; // 192.168.1.20, 10.0.0.5

    // In the third row target and sender both lie on the first adapter's network, yet the sender
    // is refused: adapters widen the choice for broadcasts only. For those, 0xc0a801fe shares its
    // first three bytes with the first adapter and passes, while 0xc0a80201 differs in the third
    // and does not.
    const struct
    {
        const char* what;
        uint32_t target, sender;
        bool accepted;
    } cases[] = {
        {"the host it was sent to", 0x7f000001, 0x7f000001, true},
        {"another host", 0x7f000001, 0x7f000003, false},
        {"a host beside the one it was sent to", 0xc0a80132, 0xc0a80133, false},
        {"broadcast: this computer", broadcast, 0x7f000001, true},
        {"broadcast: an adapter address", broadcast, 0x0a000005, true},
        {"broadcast: a host on an adapter's network", broadcast, 0xc0a801fe, true},
        {"broadcast: a host on another network", broadcast, 0xc0a80201, false},
        {"broadcast: a host far away", broadcast, 0x08080808, false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (XsensController::ReplySenders::forTarget (c.target, adapters).accepts (c.sender), c.accepted)
            << c.what;

    EXPECT_FALSE (XsensController::ReplySenders().accepts (0x7f000001)); // no handshake went anywhere
}
