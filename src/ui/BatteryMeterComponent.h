#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A battery outline with an orange level bar and, while charging, a bolt. */
class BatteryMeterComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    BatteryMeterComponent();

    /** Level 0..1 (clamped). */
    void setLevel (float level);
    void setCharging (bool isCharging);

    float getLevel() const noexcept { return level; }
    bool isCharging() const noexcept { return charging; }

    /** The level bar's rectangle for the current size and level. */
    juce::Rectangle<float> getLevelBarBounds() const;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void (const juce::MouseEvent&)> onRightClick;

private:
    float level = 0.0f;
    bool charging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BatteryMeterComponent)
};
