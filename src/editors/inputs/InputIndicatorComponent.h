#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The activity lamp of a mapping input node: lit by flash, it dims by half
    on every tick of its timer (which the node starts when the model says the
    activity ended) and goes dark below 0.1. Message thread only. */
class InputIndicatorComponent : public juce::Component, public juce::Timer, public juce::SettableTooltipClient
{
public:
    InputIndicatorComponent();

    /** Lights the lamp fully and stops the dimming. */
    void flash();

    float getLevel() const noexcept { return level.load(); }

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    static constexpr float decay = 0.5f;

private:
    std::atomic<float> level{0.0f};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputIndicatorComponent)
};
