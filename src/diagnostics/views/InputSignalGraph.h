#pragma once

#include "model/SignalHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The recent history of a Movement input as a smoothed white line, oldest
    sample at the left edge. Reads a SignalHistory its owner fills (which must
    outlive the graph); repaints on its timer, which the owner runs at 50 ms
    while the graph is visible. Message thread only. */
class InputSignalGraph : public juce::Component, public juce::Timer
{
public:
    static constexpr int repaintIntervalMs = 50;

    explicit InputSignalGraph (const SignalHistory* history);
    ~InputSignalGraph() override;

    /** Draws the history between 0 and 1; subclasses draw their own range. */
    virtual void drawGraph (juce::Graphics&);

    /** The newest value of the history. */
    float getLatestValue() const noexcept;

    void paint (juce::Graphics& g) override { drawGraph (g); }
    void timerCallback() override { repaint(); }

protected:
    /** Draws the history with minimum and maximum (either order; an empty range counts as 1) spanning the height. */
    void drawGraphInRange (juce::Graphics&, float minimum, float maximum);

private:
    const SignalHistory* history;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputSignalGraph)
};
