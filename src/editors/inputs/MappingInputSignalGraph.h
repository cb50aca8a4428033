#pragma once

#include "diagnostics/views/InputSignalGraph.h"

/** The live graph of a movement mapping: the program-wide history of its
    range-mapped values drawn between "OutputMin" and "OutputMax", the
    threshold as an orange line that is dragged while the threshold mode is
    on, and the newest value as a number. Message thread only. */
class MappingInputSignalGraph : public InputSignalGraph, public juce::SettableTooltipClient
{
public:
    explicit MappingInputSignalGraph (const juce::ValueTree& mappingInput);

    void drawGraph (juce::Graphics&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    juce::ValueTree mappingInput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingInputSignalGraph)
};
