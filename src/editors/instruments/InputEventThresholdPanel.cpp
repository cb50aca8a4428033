/*
 * Places a limiting layer between the graph and the stored threshold, so that reads and change
 * messages pass through while the graph's writes are first brought into 0..1.
 */
#include "editors/instruments/InputEventThresholdPanel.h"

#include <cmath>

namespace
{
/** Passes reads and notifications of another value through and keeps what is
    written to it within 0..1. */
class ClampedFractionSource : public juce::Value::ValueSource, private juce::Value::Listener
{
public:
    explicit ClampedFractionSource (const juce::Value& target)
        : stored (target)
    {
        stored.addListener (this);
    }

    ~ClampedFractionSource() override { stored.removeListener (this); }

    juce::var getValue() const override { return stored.getValue(); }

    void setValue (const juce::var& newValue) override
    {
        // 1.3 is stored as 1 and -0.2 as 0. NaN needs its own test because its comparisons are all
        // false, so jlimit would let it through.
        const auto fraction = (double) newValue;
        stored = std::isnan (fraction) ? 0.0 : juce::jlimit (0.0, 1.0, fraction);
    }

private:
    // False asks for an asynchronous message, so the graph's value hears of the change from the
    // message loop, not within this call.
    void valueChanged (juce::Value&) override { sendChangeMessage (false); }

    juce::Value stored;
};
} // namespace

InputEventThresholdPanel::InputEventThresholdPanel (const juce::Value& threshold)
    : InspectorPanelComponent ({})
    , graph (juce::Value (new ClampedFractionSource (threshold)), true)
{
    addAndMakeVisible (graph);
}

void InputEventThresholdPanel::resizeContent (juce::Rectangle<int> area)
{
    graph.setBounds (area.reduced (2));
}
