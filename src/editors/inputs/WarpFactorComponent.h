#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The warp of a movement mapping as a curve from the bottom-left to the
    top-right corner, with the live input value as a dot on it. Dragging moves
    the curve's control point along the diagonal (top-left -1, centre 0,
    bottom-right 1); Alt-click straightens it. Writes "WarpFactor" without the
    undo manager. Message thread only. */
class WarpFactorComponent : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    explicit WarpFactorComponent (const juce::ValueTree& mappingInput);

    /** The warp a drag to that position gives, clamped to -1 ... 1. */
    static double warpForPosition (juce::Point<float> position, float width, float height);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void timerCallback() override { repaint(); }

    juce::Value warpValue;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarpFactorComponent)
};
