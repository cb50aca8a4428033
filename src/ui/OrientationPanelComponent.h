#pragma once

#include "ui/IconButton.h"
#include "ui/PropertiesPanelComponent.h"

/** A black bar with an orange square marker at its value (0..1; vertical bars put 1 at the top). */
class OrientationSlider : public juce::Component, public juce::SettableTooltipClient
{
public:
    OrientationSlider() = default;

    juce::Rectangle<float> getMarkerBounds() const;
    void paint (juce::Graphics&) override;

    bool vertical = false;
    float value = 0.0f;
};

/** A 240-degree ring open at the bottom with an orange marker at the roll value (0.5 = up). It
    repaints itself every 100 ms. */
class RollSlider : public juce::Component, private juce::Timer, public juce::SettableTooltipClient
{
public:
    RollSlider();
    ~RollSlider() override;

    /** The square the ring is drawn in. */
    juce::Rectangle<float> getDialSquare() const;
    /** The marker's angle in radians (0 up, clockwise) for a value. */
    static double markerAngle (float value);

    void paint (juce::Graphics&) override;

    float value = 0.5f;

private:
    void timerCallback() override { repaint(); }
};

/** "Orientation": yaw and pitch bars, a roll dial, the pointing direction and, for devices that
    support it, a set-forwards button. */
class OrientationPanelComponent : public InspectorPanelComponent
{
public:
    explicit OrientationPanelComponent (bool showSetForwardsButton);

    /** NaN is ignored; other values are clamped to 0..1. */
    void setYaw (float value);
    void setPitch (float value);
    /** Stored unclamped; the dial repaints itself. */
    void setRoll (float value);
    /** 0..5: Forwards, Backwards, Left, Right, Up, Down; other indices change nothing. */
    void setDirection (int index);

    IconButton& getSetForwardsButton() noexcept { return setForwardsButton; }

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> contentArea) override;
    int getPanelWidth() override { return 150; }

    const bool showSetForwardsButton;
    OrientationSlider yawBar, pitchBar;
    RollSlider rollDial;
    IconButton setForwardsButton;
    RegularLabel yawLabel, pitchLabel, rollLabel, directionLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrientationPanelComponent)
};
