#pragma once

#include "editors/canvas/SelectableComponent.h"

/** The node of one instrument (chord machine or note matrix) on the scene
    canvas, in the rows along its top. Message thread only. */
class InstrumentComponent : public SelectableComponent, private juce::ValueTree::Listener
{
public:
    explicit InstrumentComponent (const juce::ValueTree& node);
    ~InstrumentComponent() override;

    juce::ValueTree& getValueTree() override { return tree; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentComponent)
};
