/*
 * Turns hand tracking frames into the input values of a device. The constructor makes the inputs,
 * starts the controller and then takes over the stored tree. From then on onFrame picks one hand
 * per frame and passes it to one step per group of inputs; the finger step also feeds the posture
 * classifier. The steps address inputs by InputIndex, so that enum and the order of calls in
 * createInputs must stay the same. A changed hand choice reaches the frame code through the atomic
 * handToUse.
 */
#include "inputdevices/LeapMotion.h"
#include "core/IconIndex.h"
#include "devices/DeviceFamily.h"

#include "core/InputType.h"
#include "devices/DeviceManager.h"
#include "inputdevices/LeapMotionIds.h"

#include <cmath>

namespace HandTracker = zarvin::platform::HandTracker;

namespace
{
constexpr double halfPi = juce::MathConstants<double>::halfPi;
constexpr double pi = juce::MathConstants<double>::pi;

/** 0 below 0, 1 above 1. */
float clampUnit (double v) noexcept
{
    return v < 0.0 ? 0.0f : (float) juce::jmin (1.0, v);
}

// Two entries for the thumb and three for each other finger, in the order in which
// computeFingerFlex fills its features. The position in this table is also the input index.
const char* const flexNames[LeapMotion::numFlexInputs] = {"Thumb1",  "Thumb2",  "Index1",  "Index2", "Index3",
                                                          "Middle1", "Middle2", "Middle3", "Ring1",  "Ring2",
                                                          "Ring3",   "Little1", "Little2", "Little3"};
const char* const flexDescriptions[LeapMotion::numFlexInputs] = {
    "Thumb 1",  "Thumb 2", "Index 1", "Index 2", "Index 3",  "Middle 1", "Middle 2",
    "Middle 3", "Ring 1",  "Ring 2",  "Ring 3",  "Little 1", "Little 2", "Little 3"};
} // namespace

LeapMotion::LeapMotion (const juce::ValueTree& deviceState)
    : Device (LeapMotionIds::deviceType, "Leap Motion")
    , controller (std::make_unique<Controller>())
{
    // computeFingerFlex writes these entries with setUnchecked, which does not grow the array, so
    // all 14 must exist before the controller starts.
    flexFeatures.insertMultiple (0, 0.0f, numFlexInputs);

    addProperty (LeapMotionIds::PostureTrainingSet, juce::String());
    addProperty (LeapMotionIds::HandToUse, (int) nearestHand);

    const auto names = getDefaultPostureNames();
    for (int i = 0; i < numPostures; ++i)
        addProperty (LeapMotionIds::postureName (i), names[i]);

    // The inputs come first: once the controller has its listener, a frame may arrive on the
    // tracker's thread and write to them, and rebuildFromTree needs the posture inputs to set
    // their descriptions.
    createInputs();
    startController();
    setTree (deviceState);
}

LeapMotion::~LeapMotion()
{
    // No frame may arrive while the classifier and the inputs go: removing the
    // listener waits for a delivery in progress.
    controller->removeListener (*this);
    controller.reset();
}

const DeviceFamily& LeapMotion::getFamily()
{
    static const DeviceFamily description = []
    {
        DeviceFamily family;
        family.type = LeapMotionIds::deviceType;
        family.listName = "Leap Motion";
        family.make = DeviceFamily::factoryOf<LeapMotion>();
        family.kinds = {{6, -1, "Leap Motion", Icons::leapMotion}};
        family.menuSection = "Ultraleap";
        family.convertItem = 1;
        family.convertName = "Leap Motion";
        return family;
    }();
    return description;
}

void LeapMotion::registerDeviceType()
{
    DeviceFamilies::registerFactory (getFamily());
}

juce::StringArray LeapMotion::getDefaultPostureNames()
{
    return {"Fist", "Open Hand", "One Finger Point", "Pinch", "Posture 5", "Posture 6"};
}

void LeapMotion::startController()
{
    controller->setPolicy (Controller::backgroundFrames);
    controller->setPolicy (Controller::images);
    controller->enableGesture (HandTracker::Gesture::circle, true);
    // Added last, so that the policies and the gesture are set before the first frame reaches
    // onFrame.
    controller->addListener (*this);
}

void LeapMotion::createInputs()
{
    const auto movement = toInt (InputType::movement);
    const auto qualifier = toInt (InputType::qualifier);
    const auto event = toInt (InputType::event);

    int set = addInputSet ("Flex");
    for (int i = 0; i < numFlexInputs; ++i)
        addInput (flexNames[i], flexDescriptions[i], movement, set);

    set = addInputSet ("Orientation");
    addInput (LeapMotionIds::Pitch, {}, movement, set);
    addInput (LeapMotionIds::Roll, {}, movement, set);
    addInput (LeapMotionIds::Yaw, {}, movement, set);

    set = addInputSet ("Hand Position");
    addInput (LeapMotionIds::HeightPosition, "Height", movement, set);
    addInput (LeapMotionIds::FrontToBackPosition, "Front-to-Back", movement, set);
    addInput (LeapMotionIds::LeftToRightPosition, "Left-to-Right", movement, set);

    set = addInputSet ("Hand Tilt");
    addInput (LeapMotionIds::PalmDown, "Palm Down", qualifier, set);
    addInput (LeapMotionIds::PalmLeft, "Palm Left", qualifier, set);
    addInput (LeapMotionIds::PalmRight, "Palm Right", qualifier, set);

    set = addInputSet ("Drum Hits");
    addInput (LeapMotionIds::DrumHitUp, "Drum Hit Up", event, set);
    addInput (LeapMotionIds::DrumHitDown, "Drum Hit Down", event, set);

    set = addInputSet ("Gestures");
    addInput (LeapMotionIds::SwipeLeftGesture, "Swipe Left", event, set);
    addInput (LeapMotionIds::SwipeRightGesture, "Swipe Right", event, set);
    addInput (LeapMotionIds::SwipeForwardsGesture, "Swipe Forwards", event, set);
    addInput (LeapMotionIds::SwipeBackwardsGesture, "Swipe Backwards", event, set);
    addInput (LeapMotionIds::CircleGesture, "Circle", event, set);
    addInput (LeapMotionIds::Pinch, "Pinch Amount", movement, set);
    addInput (LeapMotionIds::Grab, "Grab", qualifier, set);

    set = addInputSet ("Posture");
    const auto names = getDefaultPostureNames();
    for (int i = 0; i < numPostures; ++i)
        addInput (LeapMotionIds::postureInput (i), names[i], qualifier, set);

    // Takes the index right after the six postures, which postureStateInput relies on.
    addQualifierSetInput (LeapMotionIds::PostureState, "Posture State");

    set = addInputSet ("Tracking");
    addInput (LeapMotionIds::IsTrackingHand, "Is Tracking Hand", qualifier, set);

    // This checks the count, not the order. Two swapped addInput calls would pass and send values
    // to the wrong inputs, so a new input needs the matching place in InputIndex as well.
    jassert (getNumInputs() == numInputs);
}

//==============================================================================
void LeapMotion::rebuildFromTree()
{
    postureClassifier.loadTrainingSet (getProperty (LeapMotionIds::PostureTrainingSet).toString());
    handToUse = (int) getProperty (LeapMotionIds::HandToUse);
    setPostureDescriptions();
}

void LeapMotion::setPostureDescriptions()
{
    for (int i = 0; i < numPostures; ++i)
        getInput (firstPostureInput + i)->description = getProperty (LeapMotionIds::postureName (i)).toString();
}

void LeapMotion::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A ValueTree listener also hears changes in child trees; only the device's own node matters
    // here.
    if (tree != getTree())
        return;

    if (property == LeapMotionIds::HandToUse)
    {
        handToUse = (int) getProperty (property);
        return;
    }

    for (int i = 0; i < numPostures; ++i)
        if (property == LeapMotionIds::postureName (i))
            getInput (firstPostureInput + i)->description = getProperty (property).toString();
}

void LeapMotion::importPresetDevice (const juce::ValueTree& presetDevice)
{
    // Writes only what differs. A property missing from the tree is written even when its default
    // already equals the preset's text, so that the tree really holds it. HandToUse is not copied,
    // so an import keeps the current hand choice.
    auto copy = [this, &presetDevice] (const juce::Identifier& property)
    {
        const auto text = presetDevice.getProperty (property).toString();

        if (getProperty (property).toString() != text || !getTree().hasProperty (property))
            setProperty (property, text);
    };

    for (int i = 0; i < numPostures; ++i)
        copy (LeapMotionIds::postureName (i));

    copy (LeapMotionIds::PostureTrainingSet);
    // valueTreePropertyChanged has no branch for the training set, so the classifier gets the
    // imported text through this call.
    rebuildFromTree();
}

void LeapMotion::storePostureTrainingSet (PostureClassifier*, const juce::String& text)
{
    setProperty (LeapMotionIds::PostureTrainingSet, text);
}

juce::Value LeapMotion::getPostureNameValue (PostureClassifier*, int index)
{
    // The Value stays tied to the tree property, so an edit made through it changes the tree and
    // arrives in valueTreePropertyChanged. The null undo manager keeps such edits out of the undo
    // history.
    return getTree().getPropertyAsValue (LeapMotionIds::postureName (index), nullptr);
}

char LeapMotion::getHandLetter() const
{
    switch (handToUse.load())
    {
        case leftHand:
            return 'L';
        case rightHand:
            return 'R';
        default:
            return ' ';
    }
}

//==============================================================================
LeapMotion::Hand LeapMotion::chooseHand (const HandTracker::Frame& frame) const
{
    // A default Hand stands for "no match", which onFrame detects with isValid. For a left or
    // right choice the first hand of that side in the list wins.
    const auto& hands = frame.hands();

    switch (handToUse.load())
    {
        case nearestHand:
            return hands.frontmost();

        case leftHand:
        case rightHand:
        {
            const bool wantLeft = handToUse.load() == leftHand;

            for (int i = 0; i < hands.count(); ++i)
            {
                const auto hand = hands[i];

                if (wantLeft ? hand.isLeft() : hand.isRight())
                    return hand;
            }

            return {};
        }

        default:
            return {};
    }
}

void LeapMotion::onFrame (const Controller& source)
{
    if (!source.isConnected())
        return;

    const auto frame = source.frame (0);
    const auto hand = chooseHand (frame);

    // Circles are handled before the hand check, so they fire even when the chosen hand is not in
    // view. There is no latch: each circle gesture in a frame sends 1 again.
    for (const auto& gesture : frame.gestures())
        if (gesture.type() == HandTracker::Gesture::circle)
            setInputValueAt (circleInput, 1.0f);

    if (hand.isValid())
    {
        computeFingerFlex (hand);
        updateOrientation (hand);
        updateHandPosition (hand);
        detectDrumHits (hand.palmVelocity());
        detectSwipes (hand.palmVelocity());
        updatePalmTilt (hand);
        updatePinchAndGrab (hand);

        // exchange returns the old flag, so the input is written only in the frame where tracking
        // begins, and below only where it ends.
        if (trackingHand.exchange (1) == 0)
            setInputValueAt (isTrackingHandInput, 1);
    }
    else
    {
        if (trackingHand.exchange (0) == 1)
            setInputValueAt (isTrackingHandInput, 0);

        // Clears the postures, while flex, orientation and position inputs are not written and
        // keep their last values.
        setPostureInputs (PostureClassifier::noPosture);
    }
}

float LeapMotion::angleAtJoint (const Vector& before, const Vector& joint, const Vector& after) noexcept
{
    // Both vectors point towards the joint. For points at z = 0, 1 and 2 they are -1 and +1 along
    // z, so the cosine is -1 and the angle pi, the value for a straight joint.
    const auto toAfter = joint - after;
    const auto toBefore = joint - before;
    const float lengths = toAfter.magnitude() * toBefore.magnitude();

    // Joints that coincide (a bone of no length) bend nothing; rounding may
    // put the cosine a little outside -1..1, where acos has no value.
    if (!(lengths > 0.0f) || !std::isfinite (lengths))
        return juce::MathConstants<float>::pi;

    const float cosine = juce::jlimit (-1.0f, 1.0f, toAfter.dot (toBefore) / lengths);
    return std::acos (cosine);
}

float LeapMotion::jointFlex (float angle) noexcept
{
    // Equal to 2 - 2 * angle / pi before clamping: pi gives 0, three quarters of pi gives 0.5 and
    // half of pi gives 1. Sharper bends stay at 1.
    return clampUnit (1.0 - (2.0 * (double) angle / pi - 1.0));
}

std::array<float, 3> LeapMotion::computeJointFlex (const HandTracker::Finger& finger) noexcept
{
    // Five points from the base of the metacarpal to the fingertip leave three inner joints. Each
    // angle needs the point before and after it, hence the loop from 1 to 3.
    const Vector joints[5] = {
        finger.bone (HandTracker::Bone::metacarpal).prevJoint(),
        finger.bone (HandTracker::Bone::metacarpal).nextJoint(), finger.bone (HandTracker::Bone::proximal).nextJoint(),
        finger.bone (HandTracker::Bone::intermediate).nextJoint(), finger.bone (HandTracker::Bone::distal).nextJoint()};

    std::array<float, 3> flex{};
    for (int i = 1; i <= 3; ++i)
        flex[(size_t) i - 1] = jointFlex (angleAtJoint (joints[i - 1], joints[i], joints[i + 1]));

    return flex;
}

void LeapMotion::computeFingerFlex (const Hand& hand)
{
    // Each flex is squeezed into 0.25 to 0.75 for the classifier: 0 becomes 0.25, 0.5 stays 0.5
    // and 1 becomes 0.75. With five fingers the thumb's two values and three from each of the
    // others fill exactly 14 places.
    float features[numFlexInputs] = {};
    int next = 0;

    for (int k = 0; k < HandTracker::FingerList::numFingers; ++k)
    {
        const auto flex = computeJointFlex (hand.fingers()[k]);

        // The thumb has no joint between its first two bones worth reading.
        for (int i = k == 0 ? 1 : 0; i < 3; ++i)
            features[next++] = 0.5f * flex[(size_t) i] + 0.25f;
    }

    for (int n = 0; n < numFlexInputs; ++n)
        flexFeatures.setUnchecked (n, features[n]);

    postureClassifier.setFeatures (flexFeatures);
    const int result = postureClassifier.classifyCurrentFeatures();

    // On nothingNew the posture inputs keep the values of the last result.
    if (result != PostureClassifier::nothingNew)
        setPostureInputs (result);

    // Undoes the squeeze, so that the inputs get the flex itself: a feature of 0.75 is sent as 1.
    for (int n = 0; n < numFlexInputs; ++n)
        setInputValueAt (firstFlexInput + n, (features[n] - 0.25f) * 2.0f);
}

void LeapMotion::updateOrientation (const Hand& hand)
{
    const auto d = hand.direction();
    const auto n = hand.palmNormal();

    // A level hand pointing along negative z has angle 0 and gives 0.5. Ninety degrees either way
    // spans 0 to 1, so 45 degrees upwards gives 0.75. The clamp is needed because atan2 reaches
    // 180 degrees either way.
    setInputValueAt (pitchInput, clampUnit ((std::atan2 ((double) d.y, (double) -d.z) + halfPi) / pi));
    // With y negated, a palm facing straight down has angle 0. The result is reversed, so a normal
    // leaning 45 degrees towards positive x gives 0.25.
    setInputValueAt (rollInput, 1.0f - clampUnit ((std::atan2 ((double) n.x, (double) -n.y) + halfPi) / pi));
    setInputValueAt (yawInput, clampUnit ((std::atan2 ((double) d.x, (double) -d.z) + halfPi) / pi));
}

void LeapMotion::updateHandPosition (const Hand& hand)
{
    const auto p = hand.palmPosition();

    // Height maps 0 to 500 onto 0 to 1, so 250 gives 0.5. The other two axes map -200 to 200, and
    // z is reversed: -200 gives 1 and 100 gives 0.25.
    setInputValueAt (heightInput, clampUnit ((double) p.y / 500.0));
    setInputValueAt (frontToBackInput, 1.0f - clampUnit (((double) p.z + 200.0) / 400.0));
    setInputValueAt (leftToRightInput, clampUnit (((double) p.x + 200.0) / 400.0));
}

void LeapMotion::fireLatchedEvent (int eventInput, float speed, float threshold, Latch latch)
{
    // With a threshold of 300, a speed of 600 sends 0.6 and sets the latch; further calls send
    // nothing until one with 300 or less releases it. The strength comes from the first frame
    // above the threshold, not from the peak, and is held at 1 from 1000 upwards.
    auto& latched = latches[(size_t) latch];

    if (speed > threshold && latched == 0)
    {
        setInputValueAt (eventInput, juce::jmin (1.0f, speed / fullStrengthSpeed));
        latched = 1;
    }
    else if (speed <= threshold && latched != 0)
    {
        latched = 0;
    }
}

void LeapMotion::detectDrumHits (const Vector& v)
{
    // The sign picks the input and its latch; the speed is passed on without the sign, as
    // fireLatchedEvent expects.
    if (v.y > 0.0f)
        fireLatchedEvent (drumHitUpInput, v.y, latchThreshold, drumUpLatch);
    else if (v.y < 0.0f)
        fireLatchedEvent (drumHitDownInput, -v.y, latchThreshold, drumDownLatch);
}

void LeapMotion::detectSwipes (const Vector& v)
{
    // Sideways and depth movement are judged separately, so one diagonal move can fire two swipes
    // in the same frame.
    if (v.x > 0.0f)
        fireLatchedEvent (swipeRightInput, v.x, latchThreshold, swipeRightLatch);
    else if (v.x < 0.0f)
        fireLatchedEvent (swipeLeftInput, -v.x, latchThreshold, swipeLeftLatch);

    if (v.z > 0.0f)
        fireLatchedEvent (swipeForwardsInput, v.z, latchThreshold, swipeForwardsLatch);
    else if (v.z < 0.0f)
        fireLatchedEvent (swipeBackwardsInput, -v.z, latchThreshold, swipeBackwardsLatch);
}

void LeapMotion::updatePalmTilt (const Hand& hand)
{
    const auto n = hand.palmNormal();
    // The same angle that roll is made from, cut at 45 degrees to each side. Left and right
    // exclude each other and down is the rest, so exactly one of the three inputs is 1.
    const double a = std::atan2 ((double) n.x, (double) -n.y);
    const bool left = a < -pi / 4.0;
    const bool right = a > pi / 4.0;

    setInputValueAt (palmDownInput, (!left && !right) ? 1 : 0);
    setInputValueAt (palmLeftInput, left ? 1 : 0);
    setInputValueAt (palmRightInput, right ? 1 : 0);
}

void LeapMotion::updatePinchAndGrab (const Hand& hand)
{
    // Pinch passes on the strength itself, whereas grab is a switch that is on from 0.75 upwards.
    setInputValueAt (pinchInput, hand.pinchStrength());
    setInputValueAt (grabInput, hand.grabStrength() >= grabThreshold ? 1 : 0);
}

void LeapMotion::setPostureInputs (int posture)
{
    // Posture 2 sets the third input to 1 and the others to 0. A value outside 0 to 5 clears all
    // six and is still sent to the state input.
    for (int n = 0; n < numPostures; ++n)
        setInputValueAt (firstPostureInput + n, n == posture ? 1 : 0);

    setInputValueAt (postureStateInput, posture);
}
