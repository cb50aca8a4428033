#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the mapping editor shows for an Arduino digital pin output: nothing
    to edit, it only keeps the output's node. */
class DigitalPinOutputComponent : public juce::Component
{
public:
    explicit DigitalPinOutputComponent (const juce::ValueTree& outputNode)
        : node (outputNode)
    {
    }

    const juce::ValueTree& getOutputNode() const noexcept { return node; }

private:
    juce::ValueTree node;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DigitalPinOutputComponent)
};
