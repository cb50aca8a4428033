#pragma once

#include "devices/DeviceInputMessageThreadReceiver.h"
#include "devices/DeviceViews.h"
#include "devices/views/DeviceComponent.h"
#include "ui/IconButton.h"
#include "ui/Labels.h"

class LeapMotion;

/** The hand tracker's tile: the hand symbol, orange while a hand is tracked,
    and the current posture's name, or "No Hand Tracked" while the device's
    "Is Tracking Hand" input is 0. Message thread only. */
class LeapMotionComponent : public DeviceComponent, public DeviceInputMessageThreadReceiver
{
public:
    explicit LeapMotionComponent (LeapMotion& device);

    InspectorComponent* createInspector() override;

    /** What the program registers for the family: this tile, its icon and
        its feedback outputs' editors and summaries. */
    static DeviceViews getFamilyViews();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The symbol's strip for a tile of this size. */
    static juce::Rectangle<int> getIconArea (int width, int height);

    const juce::Label& getPostureLabel() const noexcept { return postureLabel; }

    /** What the label says while no hand is tracked. */
    static const juce::String noHandText;

    void movementInputChanged (const juce::String&, float) override {}
    void eventInputTriggered (const juce::String&, float) override {}
    void qualifierInputChanged (const juce::String& inputId, int state) override;
    void qualifierSetInputChanged (const juce::String& inputId, int memberIndex) override;

private:
    bool isTracking() const;
    void showPosture();

    IconButton iconButton;
    BoldLabel postureLabel;
    bool trackingHand = false;
    juce::String postureName{"No Posture"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeapMotionComponent)
};
