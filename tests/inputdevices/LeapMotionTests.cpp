// The hand tracker device fed by a scripted tracker on its own thread: the
// input list, what a frame's hand becomes (orientation, position, flex, tilt,
// pinch and grab), the drum and swipe latches, the circle gesture, the hand
// choice, hands appearing and disappearing, postures, and a tracker that
// is unplugged or keeps streaming while the device goes.

#include "FakeHandTracker.h"
#include "PushedValues.h"

#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "inputdevices/LeapMotion.h"
#include "inputdevices/LeapMotionIds.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>

using namespace zarvin::test;
using Vector = HandTracker::Vector;
using Side = HandTracker::Hand::Side;

namespace
{
// Drives a LeapMotion device with scripted frames and checks three things: the current input
// values, the values pushed, and the state kept between frames. The fixture's deliver sends frames
// and then collects the pushes, so values.of tells what the latest delivery pushed, while value
// reads what an input holds now, however old. Latches, the tracking flag and the last posture live
// on in the device, so the step tables work only in their given order, whereas the row tables
// mostly start afresh with each frame. Settings travel through the ValueTree node that test and
// device share.
constexpr float halfPi = juce::MathConstants<float>::halfPi;

juce::ValueTree makeTrackerNode()
{
    juce::ValueTree node (ModelIds::DEVICE);
    node.setProperty (DeviceIds::DeviceType, LeapMotionIds::deviceType.toString(), nullptr);
    node.setProperty (DeviceIds::DeviceUniqueId, 24680, nullptr);
    return node;
}

struct TrackerDevice : ::testing::Test
{
    // The body runs once the members below are built, so the device already exists when listening
    // starts.
    TrackerDevice() { values.listenTo (*device); }

    /** Delivers the frames and takes what they pushed. */
    void deliver (std::initializer_list<HandTracker::Frame> frames)
    {
        // The pushes are collected after the frames have been delivered; the other way round they
        // would be counted for the next delivery.
        tracker.deliver (frames);
        values.takeFrom (*device);
    }

    // Gives the input's present value even if the last frame pushed nothing for it. To show that a
    // frame left an input alone, the tests therefore look at values.of instead.
    float value (const juce::Identifier& input) const
    {
        return device->getInput (device->getInputIndex (input))->getValue();
    }

    // Members are built in this order and destroyed in reverse: the tracker is there before the
    // device and outlives it, and the node exists before the device is made from it.
    FakeHandTracker tracker;
    // Copies of a ValueTree refer to the same data, so a property set here reaches the device, and
    // defaults written by the device can be read here.
    juce::ValueTree node = makeTrackerNode();
    std::shared_ptr<LeapMotion> device = std::make_shared<LeapMotion> (node);
    PushedValues values;
};

// Changes the side and position alone; direction, normal, fingers and strengths keep the fake's
// defaults, so a test can put down to the position whatever differs.
HandTracker::Hand::Pose palmAt (Vector position, Side side = Side::right)
{
    auto p = FakeHandTracker::pose (side);
    p.palmPosition = position;
    return p;
}
} // namespace

TEST_F (TrackerDevice, OffersFortyInputsInItsSetsWithTheirKinds)
{
    struct Row
    {
        const char* name;
        const char* description;
        InputType type;
        const char* set; // nullptr: no set
    };
    // A sample of the forty inputs, picked from each set with its kind. Pitch and Yaw have an
    // empty description, and PostureState belongs to no set, which the device reports as set index
    // -1.
    const Row rows[] = {
        {"Thumb1", "Thumb 1", InputType::movement, "Flex"},
        {"Little3", "Little 3", InputType::movement, "Flex"},
        {"Pitch", "", InputType::movement, "Orientation"},
        {"Yaw", "", InputType::movement, "Orientation"},
        {"HeightPosition", "Height", InputType::movement, "Hand Position"},
        {"FrontToBackPosition", "Front-to-Back", InputType::movement, "Hand Position"},
        {"LeftToRightPosition", "Left-to-Right", InputType::movement, "Hand Position"},
        {"PalmRight", "Palm Right", InputType::qualifier, "Hand Tilt"},
        {"DrumHitUp", "Drum Hit Up", InputType::event, "Drum Hits"},
        {"SwipeBackwardsGesture", "Swipe Backwards", InputType::event, "Gestures"},
        {"CircleGesture", "Circle", InputType::event, "Gestures"},
        {"Pinch", "Pinch Amount", InputType::movement, "Gestures"},
        {"Grab", "Grab", InputType::qualifier, "Gestures"},
        {"Posture1", "Fist", InputType::qualifier, "Posture"},
        {"Posture4", "Pinch", InputType::qualifier, "Posture"},
        {"Posture6", "Posture 6", InputType::qualifier, "Posture"},
        {"PostureState", "Posture State", InputType::qualifierSet, nullptr},
        {"IsTrackingHand", "Is Tracking Hand", InputType::qualifier, "Tracking"},
    };

    ASSERT_EQ (device->getNumInputs(), 40);
    EXPECT_EQ (device->getNumInputSets(), 8);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const int index = device->getInputIndex (juce::Identifier (row.name));
        // Guards the lookup below: an unknown name must stop the test here instead of being used
        // as an index.
        ASSERT_GE (index, 0);
        const auto* input = device->getInput (index);
        EXPECT_EQ (input->description, row.description);
        EXPECT_EQ (input->type, toInt (row.type));
        if (row.set == nullptr)
            EXPECT_EQ (input->inputSetIndex, -1);
        else
            EXPECT_EQ (device->getInputSetName (input->inputSetIndex), row.set);
    }

    // The device's index constants must agree with the order in which the inputs were added;
    // inserting an input before them shifts the list and shows up here.
    EXPECT_EQ (device->getInputIndex (LeapMotionIds::PostureState), LeapMotion::postureStateInput);
    EXPECT_EQ (device->getInputIndex (LeapMotionIds::IsTrackingHand), LeapMotion::isTrackingHandInput);
    EXPECT_EQ (device->getInputIndex (LeapMotionIds::CircleGesture), LeapMotion::circleInput);

    // Defaults land on the node; the device has no outputs.
    EXPECT_EQ ((int) node[LeapMotionIds::HandToUse], 1);
    EXPECT_EQ (node[LeapMotionIds::postureName (2)].toString(), "One Finger Point");
    // Nothing has been trained yet, so no training set is stored.
    EXPECT_EQ (node[LeapMotionIds::PostureTrainingSet].toString(), "");
    EXPECT_EQ (device->getNumOutputs(), 0);
    EXPECT_EQ (device->getHandLetter(), ' ');
}

TEST_F (TrackerDevice, PalmPositionBecomesHeightDepthAndSideways)
{
    struct Row
    {
        Vector palm;
        float height, frontToBack, leftToRight;
    };
    // Height is y / 500, so 100 gives 0.2. Sideways is (x + 200) / 400, so 100 gives 0.75, and
    // depth is (200 - z) / 400, so z = -100 gives 0.75 as well. Results are held to 0..1: y = 600
    // gives 1, y = -30 gives 0 and x = -500 gives 0.
    const Row rows[] = {
        {{0.0f, 100.0f, 0.0f}, 0.2f, 0.5f, 0.5f},       {{0.0f, 600.0f, 0.0f}, 1.0f, 0.5f, 0.5f},
        {{-200.0f, 250.0f, -200.0f}, 0.5f, 1.0f, 0.0f}, {{200.0f, -30.0f, 200.0f}, 0.0f, 0.0f, 1.0f},
        {{-500.0f, 50.0f, 500.0f}, 0.1f, 0.0f, 0.0f},   {{100.0f, 400.0f, -100.0f}, 0.8f, 0.75f, 0.75f},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.palm.x) + " " + juce::String (row.palm.y) + " " + juce::String (row.palm.z));
        deliver ({FakeHandTracker::frameWith ({palmAt (row.palm)})});
        EXPECT_NEAR (value (LeapMotionIds::HeightPosition), row.height, 1e-6f);
        EXPECT_NEAR (value (LeapMotionIds::FrontToBackPosition), row.frontToBack, 1e-6f);
        EXPECT_NEAR (value (LeapMotionIds::LeftToRightPosition), row.leftToRight, 1e-6f);
        // One frame means one push, even where the value is the same as in the row before, as with
        // the sideways 0.5 of the first two rows.
        EXPECT_EQ (values.of ("HeightPosition").size(), 1u);
    }
}

TEST_F (TrackerDevice, HandDirectionAndPalmNormalBecomePitchRollYawAndTilt)
{
    struct Row
    {
        const char* what;
        Vector direction, normal;
        float pitch, roll, yaw;
        int down, left, right;
    };
    const float s = std::sqrt (0.5f);
    // Half a turn spans the range with 0.5 in the middle: 45 degrees left gives 0.5 - 45 / 180 =
    // 0.25, and 30 degrees right gives 0.5 - 30 / 180 = 1/3. The tiny -1e-4 keeps a trace of
    // forward direction when pointing straight up, down or right, so the other angle stays
    // defined; it shifts the result by about 0.00003, inside the tolerance.
    const Row rows[] = {
        {"flat, pointing ahead", {0, 0, -1}, {0, -1, 0}, 0.5f, 0.5f, 0.5f, 1, 0, 0},
        {"pointing up", {0, 1, -1e-4f}, {0, -1, 0}, 1.0f, 0.5f, 0.5f, 1, 0, 0},
        {"pointing down", {0, -1, -1e-4f}, {0, -1, 0}, 0.0f, 0.5f, 0.5f, 1, 0, 0},
        {"pointing right", {1, 0, -1e-4f}, {0, -1, 0}, 0.5f, 0.5f, 1.0f, 1, 0, 0},
        {"pointing 45 degrees left", {-s, 0, -s}, {0, -1, 0}, 0.5f, 0.5f, 0.25f, 1, 0, 0},
        {"palm facing right", {0, 0, -1}, {1, 0, 0}, 0.5f, 0.0f, 0.5f, 0, 0, 1},
        {"palm facing left", {0, 0, -1}, {-1, 0, 0}, 0.5f, 1.0f, 0.5f, 0, 1, 0},
        {"palm up (turned over)", {0, 0, -1}, {0, 1, 0}, 0.5f, 0.0f, 0.5f, 0, 0, 1},
        {"rolled 30 degrees right", {0, 0, -1}, {0.5f, -0.8660254f, 0}, 0.5f, 1.0f / 3.0f, 0.5f, 1, 0, 0},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto p = FakeHandTracker::pose();
        p.direction = row.direction;
        p.palmNormal = row.normal;
        deliver ({FakeHandTracker::frameWith ({p})});
        EXPECT_NEAR (value (LeapMotionIds::Pitch), row.pitch, 1e-4f);
        EXPECT_NEAR (value (LeapMotionIds::Roll), row.roll, 1e-4f);
        EXPECT_NEAR (value (LeapMotionIds::Yaw), row.yaw, 1e-4f);
        // In each row exactly one of the three tilts is on. A palm turned right over has no input
        // of its own and counts as facing right, in line with its roll of 0.
        EXPECT_EQ (value (LeapMotionIds::PalmDown), (float) row.down);
        EXPECT_EQ (value (LeapMotionIds::PalmLeft), (float) row.left);
        EXPECT_EQ (value (LeapMotionIds::PalmRight), (float) row.right);
        // The tilt is pushed on every frame, changed or not.
        EXPECT_EQ (values.of ("PalmDown").size(), 1u);
    }
}

TEST_F (TrackerDevice, FingerJointsBecomeFlexAndClassifierFeatures)
{
    struct Row
    {
        float bend; // radians at every joint
        float flex;
    };
    // Flex is the bend divided by a right angle and held at 1: a quarter of halfPi gives 0.25, and
    // one and a half times halfPi still gives 1.
    const Row rows[] = {
        {0.0f, 0.0f}, {halfPi / 2.0f, 0.5f}, {halfPi, 1.0f}, {halfPi * 1.5f, 1.0f}, {halfPi / 4.0f, 0.25f},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.bend);
        auto p = FakeHandTracker::pose();
        p.fingers = FakeHandTracker::fingersBentBy (row.bend);
        deliver ({FakeHandTracker::frameWith ({p})});

        // The flex inputs come first in the device's list, so their indices run from 0 and need no
        // lookup by name.
        for (int n = 0; n < LeapMotion::numFlexInputs; ++n)
            EXPECT_NEAR (device->getInput (n)->getValue(), row.flex, 1e-4f) << device->getInput (n)->name;

        EXPECT_EQ (values.of ("Thumb1").size(), 1u);
        EXPECT_EQ (values.of ("Little3").size(), 1u);
    }

    // The thumb reads its second and third joint; the others their first three.
    auto p = FakeHandTracker::pose();
    // Thumb and index finger are both bent at the first joint alone. The thumb does not read that
    // joint, so Thumb1 stays at 0, while Index1 goes to 1 and Index2, the next joint along, stays
    // at 0.
    p.fingers.fingers[0] = FakeHandTracker::finger ({}, halfPi, 0.0f, 0.0f);
    p.fingers.fingers[1] = FakeHandTracker::finger ({}, halfPi, 0.0f, 0.0f);
    deliver ({FakeHandTracker::frameWith ({p})});
    EXPECT_NEAR (value ("Thumb1"), 0.0f, 1e-4f);
    EXPECT_NEAR (value ("Index1"), 1.0f, 1e-4f);
    EXPECT_NEAR (value ("Index2"), 0.0f, 1e-4f);
}

TEST (TrackerJoints, AngleAtJointIsPiWhenStraightAndNeverNaN)
{
    struct Row
    {
        Vector before, joint, after;
        float angle;
    };
    const float pi = juce::MathConstants<float>::pi;
    // The angle lies between the two bones that meet at the joint. Going on along -z gives pi,
    // turning off at a right angle gives pi / 2, and folding back onto the first point gives 0.
    const Row rows[] = {
        {{0, 0, 0}, {0, 0, -1}, {0, 0, -2}, pi},
        {{0, 0, 0}, {0, 0, -1}, {0, -1, -1}, pi / 2.0f},
        {{0, 0, 0}, {0, 0, -1}, {0, 0, 0}, 0.0f},
        // A bone of no length bends nothing.
        {{0, 0, -1}, {0, 0, -1}, {0, 0, -2}, pi},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, pi},
        // Nearly straight: rounding must not push the cosine past -1.
        {{0, 0, 0}, {0, 0, -1e-3f}, {0, 1e-9f, -3e7f}, pi},
    };

    for (const auto& row : rows)
    {
        const float angle = LeapMotion::angleAtJoint (row.before, row.joint, row.after);
        // An arc cosine of a value outside -1..1 is NaN, which rounding alone could bring about;
        // this check names that cause directly.
        EXPECT_FALSE (std::isnan (angle));
        EXPECT_NEAR (angle, row.angle, 1e-3f);
    }

    // Flex is the bend away from straight in right angles, (pi - angle) / (pi / 2), held at 1: a
    // right angle already gives 1, and so does a joint folded flat.
    EXPECT_EQ (LeapMotion::jointFlex (pi), 0.0f);
    EXPECT_EQ (LeapMotion::jointFlex (pi / 2.0f), 1.0f);
    EXPECT_EQ (LeapMotion::jointFlex (0.0f), 1.0f);
}

TEST_F (TrackerDevice, DrumHitsFireOnceAboveThreeHundredAndReArmAtOrBelowIt)
{
    struct Step
    {
        float vy;
        // The values expected to be pushed in this step; an empty list means that the event must
        // stay silent.
        std::vector<float> up, down;
        bool upLatched, downLatched;
    };
    // The latches carry over from row to row. At -300 the down side re-arms while the up side
    // keeps its latch, since the hand is not moving up; the 200 that follows re-arms the up side.
    // After the hit at 2500 the 300.5 is still part of the same movement, whereas -301 fires
    // because the down side was re-armed four rows earlier.
    const Step steps[] = {
        {450.0f, {0.45f}, {}, true, false}, // fires with strength v / 1000
        {800.0f, {}, {}, true, false},      // still latched
        {-900.0f, {}, {0.9f}, true, true},  // the other side has its own latch
        {0.0f, {}, {}, true, true},         // no velocity changes nothing
        {-300.0f, {}, {}, true, false},     // 300 is not above the threshold: re-arms
        {200.0f, {}, {}, false, false},     // re-arms the up side
        {2500.0f, {1.0f}, {}, true, false}, // strength held at 1
        {300.5f, {}, {}, true, false},      {-301.0f, {}, {0.301f}, true, true},
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE ("step " + juce::String ((int) i));
        const auto& step = steps[i];
        deliver ({FakeHandTracker::moving ({0.0f, step.vy, 0.0f})});
        const auto up = values.of ("DrumHitUp");
        const auto down = values.of ("DrumHitDown");
        // The sizes must match before the loops below use one index for both lists.
        ASSERT_EQ (up.size(), step.up.size());
        ASSERT_EQ (down.size(), step.down.size());
        for (size_t k = 0; k < up.size(); ++k)
            EXPECT_NEAR (up[k], step.up[k], 1e-6f);
        for (size_t k = 0; k < down.size(); ++k)
            EXPECT_NEAR (down[k], step.down[k], 1e-6f);
        EXPECT_EQ (device->isLatched (LeapMotion::drumUpLatch), step.upLatched);
        EXPECT_EQ (device->isLatched (LeapMotion::drumDownLatch), step.downLatched);
    }
}

TEST_F (TrackerDevice, SwipesLatchPerDirectionAndSurviveALostHand)
{
    struct Step
    {
        Vector velocity; // an empty velocity with lost = true: no hand
        bool lost;
        // Event name and strength for each event this step should push; a name missing from the
        // map must not be pushed at all.
        std::map<juce::String, float> fired;
    };
    // Positive x is right and positive z is forwards, with strength v / 1000 held at 1, so -1200
    // gives 1.0. The slow {100, 0, 100} re-arms right and forwards, but not their opposites. The
    // last row then fires two swipes and a drum hit from a single frame, each with the strength of
    // its own axis.
    const Step steps[] = {
        {{500, 0, 0}, false, {{"SwipeRightGesture", 0.5f}}},
        {{-700, 0, 0}, false, {{"SwipeLeftGesture", 0.7f}}},
        {{0, 0, 400}, false, {{"SwipeForwardsGesture", 0.4f}}},
        {{0, 0, -1200}, false, {{"SwipeBackwardsGesture", 1.0f}}},
        {{}, true, {}},             // the latches are not reset by a lost hand
        {{600, 0, 600}, false, {}}, // right and forwards are still latched
        {{100, 0, 100}, false, {}}, // re-armed
        {{600, 350, 600}, false, {{"SwipeRightGesture", 0.6f}, {"SwipeForwardsGesture", 0.6f}, {"DrumHitUp", 0.35f}}},
    };

    // The drum events are checked along with the swipes, so a sideways movement that set off a
    // drum hit would be noticed.
    const char* const events[] = {"SwipeLeftGesture",      "SwipeRightGesture", "SwipeForwardsGesture",
                                  "SwipeBackwardsGesture", "DrumHitUp",         "DrumHitDown"};

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE ("step " + juce::String ((int) i));
        const auto& step = steps[i];
        deliver ({step.lost ? FakeHandTracker::emptyFrame() : FakeHandTracker::moving (step.velocity)});

        for (const auto* name : events)
        {
            const auto pushed = values.of (name);
            const auto expected = step.fired.find (name);

            if (expected == step.fired.end())
            {
                EXPECT_TRUE (pushed.empty()) << name;
            }
            else
            {
                ASSERT_EQ (pushed.size(), 1u) << name;
                EXPECT_NEAR (pushed[0], expected->second, 1e-6f) << name;
            }
        }
    }
}

TEST_F (TrackerDevice, PinchPassesThroughAndGrabIsOnFromThreeQuarters)
{
    struct Row
    {
        float pinch, grab;
        float grabInput;
    };
    // The grab switches at 0.75 itself: 0.74 is off and 0.75 is on. Pinch has no threshold, and
    // exact comparison shows that it is handed on unchanged.
    const Row rows[] = {{0.0f, 0.0f, 0}, {0.3f, 0.74f, 0}, {1.0f, 0.75f, 1}, {0.66f, 1.0f, 1}};

    for (const auto& row : rows)
    {
        auto p = FakeHandTracker::pose();
        p.pinchStrength = row.pinch;
        p.grabStrength = row.grab;
        deliver ({FakeHandTracker::frameWith ({p})});
        EXPECT_EQ (value (LeapMotionIds::Pinch), row.pinch);
        EXPECT_EQ (value (LeapMotionIds::Grab), row.grabInput);
    }
}

TEST_F (TrackerDevice, CircleGesturesArePushedOncePerGestureWithOrWithoutAHand)
{
    // The argument is the number of circle gestures in the frame; both must arrive although there
    // is no hand.
    deliver ({FakeHandTracker::emptyFrame (2)});
    EXPECT_EQ (values.of ("CircleGesture"), (std::vector<float>{1.0f, 1.0f}));

    auto frame = FakeHandTracker::frameWith ({FakeHandTracker::pose()}, 1);
    // A swipe reported by the tracker does not count as a circle, so the push count stays at one.
    frame.gestureList.gestures.emplace_back (HandTracker::Gesture::swipe);
    deliver ({frame});
    EXPECT_EQ (values.of ("CircleGesture"), (std::vector<float>{1.0f}));

    // The event belongs to the frame that carried the gesture and is not repeated for later
    // frames.
    deliver ({FakeHandTracker::frameWith ({FakeHandTracker::pose()})});
    EXPECT_TRUE (values.of ("CircleGesture").empty());
}

TEST_F (TrackerDevice, HandChoicePicksNearestLeftOrRight)
{
    const auto left = palmAt ({-100.0f, 100.0f, -50.0f}, Side::left); // height 0.2, further away
    const auto right = palmAt ({100.0f, 300.0f, 50.0f}, Side::right); // height 0.6, nearer

    struct Row
    {
        int handToUse;
        std::vector<HandTracker::Hand::Pose> hands;
        bool tracking;
        float height; // of the chosen hand, when tracking
        char letter;
    };
    // 1 takes the nearest hand, 2 the left and 3 the right. With 1 and both hands present, the
    // right one wins because its z of 50 is nearer than -50, giving 300 / 500 = 0.6. A wanted side
    // that is absent is not replaced by the other hand, and values such as 0 or 7 choose no hand.
    const Row rows[] = {
        {1, {left, right}, true, 0.6f, ' '}, {1, {left}, true, 0.2f, ' '},         {1, {}, false, 0.0f, ' '},
        {2, {right, left}, true, 0.2f, 'L'}, {2, {right}, false, 0.0f, 'L'},       {3, {left, right}, true, 0.6f, 'R'},
        {3, {left}, false, 0.0f, 'R'},       {0, {left, right}, false, 0.0f, ' '}, {7, {left, right}, false, 0.0f, ' '},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("HandToUse " + juce::String (row.handToUse) + ", hands " + juce::String ((int) row.hands.size()));
        // The new choice is read back at once, without running the message loop in between.
        node.setProperty (LeapMotionIds::HandToUse, row.handToUse, nullptr);
        EXPECT_EQ (device->getHandToUse(), row.handToUse);
        EXPECT_EQ (device->getHandLetter(), row.letter);

        HandTracker::Frame frame;
        for (const auto& p : row.hands)
            frame.handList.hands.emplace_back (p);

        deliver ({frame});
        EXPECT_EQ (device->isTrackingHand(), row.tracking);
        // Without a chosen hand, value would still return the height from an earlier row, so the
        // check has to be that nothing was pushed.
        if (row.tracking)
            EXPECT_NEAR (value (LeapMotionIds::HeightPosition), row.height, 1e-6f);
        else
            EXPECT_TRUE (values.of ("HeightPosition").empty());
    }
}

TEST_F (TrackerDevice, HandsAppearingAndDisappearingPushTheTrackingEdgesOnly)
{
    struct Step
    {
        bool hand;
        std::vector<float> trackingPushed;
        bool posturesCleared;
    };
    // Pushes happen where the hand comes or goes: 1 in the second step, 0 in the fourth and 1
    // again in the last. The steps in between repeat the state and push nothing for the flag.
    const Step steps[] = {
        {false, {}, true}, // no hand yet: no edge, the postures are cleared anyway
        {true, {1.0f}, false}, {true, {}, false},
        {false, {0.0f}, true}, {false, {}, true}, // every frame without a hand clears the postures again
        {true, {1.0f}, false},
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE ("step " + juce::String ((int) i));
        const auto& step = steps[i];
        deliver ({step.hand ? FakeHandTracker::frameWith ({FakeHandTracker::pose()}) : FakeHandTracker::emptyFrame()});
        EXPECT_EQ (values.of ("IsTrackingHand"), step.trackingPushed);
        EXPECT_EQ (device->isTrackingHand(), step.hand);

        if (step.posturesCleared)
        {
            EXPECT_EQ (values.of ("Posture1"), (std::vector<float>{0.0f}));
            EXPECT_EQ (values.of ("Posture6"), (std::vector<float>{0.0f}));
            // -1 stands for no posture, since 0 is already the first one.
            EXPECT_EQ (values.of ("PostureState"), (std::vector<float>{-1.0f}));
        }
        else
        {
            // Without a trained model the classifier reports nothing new.
            EXPECT_TRUE (values.of ("PostureState").empty());
        }
    }
}

TEST_F (TrackerDevice, AnUnpluggedTrackerChangesNothing)
{
    deliver ({FakeHandTracker::frameWith ({palmAt ({0.0f, 250.0f, 0.0f})})});
    ASSERT_TRUE (device->isTrackingHand());

    FakeHandTracker::unplug();
    // With the tracker plugged in, these frames would push a circle, a tracking edge to 0 and a
    // drum hit of 0.9; here even the latch must stay untouched.
    deliver ({FakeHandTracker::emptyFrame (1), FakeHandTracker::moving ({0.0f, 900.0f, 0.0f})});
    EXPECT_TRUE (values.pushed.empty());
    EXPECT_TRUE (device->isTrackingHand());
    EXPECT_FALSE (device->isLatched (LeapMotion::drumUpLatch));

    // Plugging in again is a static call, as unplugging was, and must come before the next
    // delivery for its frame to count.
    FakeHandTracker::plugIn();
    deliver ({FakeHandTracker::emptyFrame()});
    // The edge to 0 comes now because the device had kept its flag at true while unplugged.
    EXPECT_EQ (values.of ("IsTrackingHand"), (std::vector<float>{0.0f}));
}

TEST_F (TrackerDevice, AMutedDeviceStillAdvancesItsLatchesAndTrackingFlag)
{
    node.setProperty (DeviceIds::Mute, true, nullptr);
    // Muting is waited for with the message loop running; a frame delivered earlier might still be
    // pushed.
    ASSERT_TRUE (pumpUntil ([&] { return device->isMuted(); }));
    deliver ({FakeHandTracker::moving ({0.0f, 500.0f, 0.0f})});
    EXPECT_TRUE (values.pushed.empty());
    // The 500 is above the threshold, so the latch is set although no hit was pushed. The same
    // upward movement therefore does not fire late if the device is unmuted halfway through.
    EXPECT_TRUE (device->isLatched (LeapMotion::drumUpLatch));
    EXPECT_TRUE (device->isTrackingHand());
}

TEST_F (TrackerDevice, PostureNamesFollowTheNodeAndPresetsCopyNamesAndTrainingSet)
{
    // Posture names count from 0 and the inputs from 1, so name 2 belongs to Posture3 and name 4
    // below to Posture5.
    node.setProperty (LeapMotionIds::postureName (2), "Point", nullptr);
    EXPECT_EQ (device->getInput (device->getInputIndex ("Posture3"))->description, "Point");

    auto nameValue = device->getPostureNameValue (&device->getPostureClassifier(), 4);
    // Assigning to the Value writes through to the node property, and the input's description
    // follows from there.
    nameValue = "Thumbs Up";
    EXPECT_EQ (node[LeapMotionIds::postureName (4)].toString(), "Thumbs Up");
    EXPECT_EQ (device->getInput (device->getInputIndex ("Posture5"))->description, "Thumbs Up");

    // The text is stored as given, without a check that it can be read as a training set.
    device->storePostureTrainingSet (&device->getPostureClassifier(), "not a training set");
    EXPECT_EQ (node[LeapMotionIds::PostureTrainingSet].toString(), "not a training set");

    // Holds two names and no training set, so the import must clear the other names and the
    // training set stored above, not leave the old ones behind.
    juce::ValueTree preset (ModelIds::DEVICE);
    preset.setProperty (LeapMotionIds::postureName (0), "Rock", nullptr);
    preset.setProperty (LeapMotionIds::postureName (1), "Paper", nullptr);
    // The other names are missing from the preset: they become empty.
    device->importPresetDevice (preset);
    EXPECT_EQ (node[LeapMotionIds::postureName (0)].toString(), "Rock");
    EXPECT_EQ (node[LeapMotionIds::postureName (5)].toString(), "");
    EXPECT_EQ (node[LeapMotionIds::PostureTrainingSet].toString(), "");
    EXPECT_EQ (device->getInput (device->getInputIndex ("Posture2"))->description, "Paper");
    EXPECT_EQ (device->getInput (device->getInputIndex ("Posture6"))->description, "");
}

TEST_F (TrackerDevice, TrainedFistAndOpenHandAreReportedAsPostures)
{
    auto& classifier = device->getPostureClassifier();
    auto handBentBy = [] (float bend)
    {
        auto p = FakeHandTracker::pose();
        p.fingers = FakeHandTracker::fingersBentBy (bend);
        return FakeHandTracker::frameWith ({p});
    };

    // Examples are taken from the features the frames left in the classifier.
    for (int i = 0; i < 8; ++i)
    {
        // The bend differs a little from example to example, up to 14 percent past a right angle
        // for the fist and up to 0.14 radians for the open hand. Each addExample must directly
        // follow its own delivery, or it would store the features of the other posture.
        deliver ({handBentBy (halfPi * (1.0f + 0.02f * (float) i))});
        classifier.addExample (0);
        deliver ({handBentBy (0.02f * (float) i)});
        classifier.addExample (1);
    }
    classifier.train();
    // Frames are classified below, so the test has to wait until the model is ready.
    ASSERT_TRUE (pumpUntil ([&] { return classifier.isTrained(); })); // built on a worker
    EXPECT_NE (node[LeapMotionIds::PostureTrainingSet].toString(), "");

    deliver ({handBentBy (halfPi), handBentBy (halfPi)});
    EXPECT_EQ (value ("Posture1"), 1.0f);
    EXPECT_EQ (value ("Posture2"), 0.0f);
    // PostureState holds the class number from 0, so the fist is state 0 and switches on Posture1,
    // the open hand state 1 and Posture2.
    EXPECT_EQ (value (LeapMotionIds::PostureState), 0.0f);

    deliver ({handBentBy (0.0f), handBentBy (0.0f)});
    EXPECT_EQ (value ("Posture1"), 0.0f);
    EXPECT_EQ (value ("Posture2"), 1.0f);
    EXPECT_EQ (value (LeapMotionIds::PostureState), 1.0f);

    // A lost hand clears the postures; the same posture again is nothing new,
    // so they stay cleared until the classification changes.
    deliver ({FakeHandTracker::emptyFrame()});
    // The lost hand resets the inputs but not the classifier's last result, which is why the open
    // hand that follows brings no change and Posture2 stays at 0. The fist after it is a different
    // result and is reported again.
    EXPECT_EQ (value (LeapMotionIds::PostureState), -1.0f);
    deliver ({handBentBy (0.0f), handBentBy (0.0f)});
    EXPECT_EQ (value ("Posture2"), 0.0f);
    deliver ({handBentBy (halfPi), handBentBy (halfPi)});
    EXPECT_EQ (value ("Posture1"), 1.0f);

    // A device made from the stored node is trained from the start.
    const juce::ValueTree copy = node.createCopy();
    // createCopy makes a separate tree, so this device shares nothing with the first one but the
    // stored properties.
    LeapMotion reloaded (copy);
    // No example is added and train is not called; the model is rebuilt from the training set on
    // the node, which again takes a moment.
    EXPECT_TRUE (pumpUntil ([&] { return reloaded.getPostureClassifier().isTrained(); }));
}

TEST (TrackerDeviceLifetime, GoesWhileTheTrackerStreams)
{
    // Lives outside the loop, so the tracker is still running each time a device goes.
    FakeHandTracker tracker;

    for (int round = 0; round < 5; ++round)
    {
        auto device = std::make_shared<LeapMotion> (makeTrackerNode());

        // Every second frame moves up at 800, above the drum threshold of 300, so the hit
        // detection is exercised as well as plain tracking.
        for (int i = 0; i < 50; ++i)
            tracker.post (FakeHandTracker::moving ({0.0f, (float) (i % 2) * 800.0f, 0.0f}));

        // Gives the device a moment to start on the frames, so that it is likely to go while they
        // are being handled. The exact point varies from run to run, hence several rounds.
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        device.reset();
    }

    // A frame sent after the last device has gone must do no harm, and the count of 0 shows that
    // each device took its controller with it.
    tracker.deliver (FakeHandTracker::emptyFrame());
    EXPECT_EQ (HandTracker::Service::getNumControllers(), 0);
}
