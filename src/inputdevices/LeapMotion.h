#pragma once

#include "devices/Device.h"
#include "motion/PostureClassifier.h"
#include "platform/HandTracker.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

struct DeviceFamily;

/** The optical hand tracker ("LeapMotionDevice"). On every tracking frame it
    picks one hand (the nearest, or the left or right one) and turns it into
    finger flex, orientation, palm position and tilt, latched drum hits and
    swipes, the circle gesture, pinch and grab, six trained postures and a
    tracking flag. It has no feedback outputs.

    Threads: construction, the tree handlers and the posture owner operations
    on the message thread. onFrame runs on the tracker's thread, the only
    producer of this device's values; the latches, the flex list and the
    classifier's frame are its alone. The hand choice and the tracking flag
    are atomics shared with the message thread. */
class LeapMotion : public Device, public zarvin::platform::HandTracker::Listener, public PostureClassifierOwner
{
public:
    using Vector = zarvin::platform::HandTracker::Vector;
    using Hand = zarvin::platform::HandTracker::Hand;
    using Controller = zarvin::platform::HandTracker::Controller;

    static constexpr int numFlexInputs = 14;
    static constexpr int numPostures = 6;
    static constexpr float latchThreshold = 300.0f;
    static constexpr float fullStrengthSpeed = 1000.0f;
    static constexpr float grabThreshold = 0.75f;

    enum HandChoice
    {
        nearestHand = 1,
        leftHand = 2,
        rightHand = 3
    };

    /** Input indexes, fixed by the order the inputs are made in. */
    enum InputIndex
    {
        firstFlexInput = 0,
        pitchInput = 14,
        rollInput,
        yawInput,
        heightInput,
        frontToBackInput,
        leftToRightInput,
        palmDownInput,
        palmLeftInput,
        palmRightInput,
        drumHitUpInput,
        drumHitDownInput,
        swipeLeftInput,
        swipeRightInput,
        swipeForwardsInput,
        swipeBackwardsInput,
        circleInput,
        pinchInput,
        grabInput,
        firstPostureInput,
        postureStateInput = firstPostureInput + numPostures,
        isTrackingHandInput,
        numInputs
    };

    enum Latch
    {
        drumDownLatch = 0,
        drumUpLatch,
        swipeLeftLatch,
        swipeRightLatch,
        swipeForwardsLatch,
        swipeBackwardsLatch,
        numLatches
    };

    explicit LeapMotion (const juce::ValueTree& deviceState);
    ~LeapMotion() override;

    /** Adds the tracker to the device factory under "LeapMotionDevice". Start-up, message thread. */
    /** The family's description, which DeviceFamilies::all() lists. */
    static const DeviceFamily& getFamily();
    static void registerDeviceType();

    static juce::StringArray getDefaultPostureNames();

    //==============================================================================
    bool isTrackingHand() const noexcept { return trackingHand.load() == 1; }
    int getHandToUse() const noexcept { return handToUse.load(); }
    PostureClassifier& getPostureClassifier() noexcept { return postureClassifier; }
    /** For the camera images; message thread. */
    const Controller& getController() const noexcept { return *controller; }
    bool isLatched (Latch latch) const noexcept { return latches[(size_t) latch] != 0; }

    //==============================================================================
    // The steps of one frame, tracker thread.
    void onFrame (const Controller&) override;
    void onConnect (const Controller&) override {}

    void computeFingerFlex (const Hand& hand);
    void updateOrientation (const Hand& hand);
    void updateHandPosition (const Hand& hand);
    void detectDrumHits (const Vector& palmVelocity);
    void detectSwipes (const Vector& palmVelocity);
    void updatePalmTilt (const Hand& hand);
    void updatePinchAndGrab (const Hand& hand);
    /** The latched event rule for one side of one velocity component (speed >= 0). */
    void fireLatchedEvent (int eventInput, float speed, float threshold, Latch latch);
    void setPostureInputs (int posture);

    /** The angle in radians at joint between the bones to before and after:
        pi for a straight joint, smaller as it bends; pi when a bone has no length. */
    static float angleAtJoint (const Vector& before, const Vector& joint, const Vector& after) noexcept;
    /** 0 for a straight joint, 1 at a right angle or more. */
    static float jointFlex (float angle) noexcept;
    /** The three joint values of a finger (P1, P2, P3), from its bones. */
    static std::array<float, 3> computeJointFlex (const zarvin::platform::HandTracker::Finger& finger) noexcept;

    //==============================================================================
    /** 'L' or 'R' while the device follows that hand only. */
    char getHandLetter() const override;
    void sendOutput (const juce::Identifier&, juce::var, float) override {}
    /** The controller runs from construction. */
    void connect() override {}
    void importPresetDevice (const juce::ValueTree& presetDevice) override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    //==============================================================================
    juce::ValueTree& getDeviceState() override { return getTree(); }
    void storePostureTrainingSet (PostureClassifier* source, const juce::String& text) override;
    juce::Value getPostureNameValue (PostureClassifier* source, int index) override;

protected:
    void rebuildFromTree() override;

private:
    void createInputs();
    void startController();
    Hand chooseHand (const zarvin::platform::HandTracker::Frame& frame) const;
    void setPostureDescriptions();

    std::unique_ptr<Controller> controller;
    PostureClassifier postureClassifier{numFlexInputs, this};
    std::atomic<int32_t> trackingHand{0};
    std::array<uint8_t, numLatches> latches{};
    std::atomic<int32_t> handToUse{nearestHand};
    juce::Array<float> flexFeatures; // tracker thread only, allocated once

    JUCE_DECLARE_NON_COPYABLE (LeapMotion)
};
