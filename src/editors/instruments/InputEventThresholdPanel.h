#pragma once

#include "diagnostics/views/InputEventGraph.h"
#include "ui/PropertiesPanelComponent.h"

/** A narrow untitled panel: the latest trigger strengths of an input
    combination as a bar, with its trigger threshold as a line the user drags.
    Its owner pushes the strengths. A threshold dragged beyond the graph's top
    or bottom is kept at 1 or 0, so the line never leaves the graph and a
    combination is never set beyond reach. Message thread only. */
class InputEventThresholdPanel : public InspectorPanelComponent
{
public:
    /** Shares the threshold with that value; an unbound value edits nothing stored. */
    explicit InputEventThresholdPanel (const juce::Value& threshold);

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> area) override;
    int getPanelWidth() override { return 25; }

    InputEventGraph graph;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputEventThresholdPanel)
};
