#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The range one flex sensor has covered, as a bar rising from the bottom (full height at
    range 1) with its value. A double click starts the range again. Message thread only. */
class SensorRangeIndicator : public juce::Component
{
public:
    SensorRangeIndicator();

    void update (float value);

    /** Maximum minus minimum, never negative (0 before any value). */
    float getRange() const noexcept;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

private:
    float minimum = 1.0f;
    float maximum = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SensorRangeIndicator)
};
