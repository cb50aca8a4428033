#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The last 50 values of an Event input: a line when wider than 100 px, a
    level bar of the newest non-zero value among the last ten otherwise, and
    optionally a threshold line the user sets by clicking or dragging. Has no
    timer: its owner pushes each value. Message thread only. */
class InputEventGraph : public juce::Component
{
public:
    static constexpr int numValues = 50;
    /** How many of the newest values the narrow form looks back over. */
    static constexpr int barLookBack = 10;

    /** Shares the threshold (a fraction of the height, 0 at the bottom) with thresholdSource. */
    InputEventGraph (juce::Value thresholdSource, bool showThreshold);

    void pushValue (float value);

    /** The level the narrow form shows: the newest value above 0 among the last ten, else 0. */
    float getBarLevel() const noexcept;
    int getWriteIndex() const noexcept { return writeIndex; }
    float getValue (int slot) const noexcept { return values[(size_t) slot]; }
    double getThreshold() const { return (double) threshold.getValue(); }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void paintHistoryLine (juce::Graphics&);
    void paintThresholdLine (juce::Graphics&);
    void setThresholdFromMouse (const juce::MouseEvent&);

    std::array<float, numValues> values{};
    int writeIndex = 0;
    juce::Value threshold;
    const bool showThreshold;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputEventGraph)
};
