#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One digital pin's state: a black square, orange with a glow while on. */
class DigitalPinIndicatorComponent : public juce::Component
{
public:
    DigitalPinIndicatorComponent() = default;

    /** Repaints only when the state changes; returns whether it did. */
    bool setOn (bool shouldBeOn);
    bool isOn() const noexcept { return on; }

    void paint (juce::Graphics&) override;

private:
    bool on = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DigitalPinIndicatorComponent)
};
