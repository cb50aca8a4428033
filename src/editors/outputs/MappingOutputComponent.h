#pragma once

#include "editors/canvas/PatchCordPortComponent.h"
#include "editors/canvas/SelectableComponent.h"

/** The node of one mapping output on the scene canvas: its name and its input
    port on the left edge. The rows of its outputs, which the canvas shows
    below it while "ViewIsExpanded" is true, are not its children. Message
    thread only. */
class MappingOutputComponent : public SelectableComponent, private juce::ValueTree::Listener
{
public:
    explicit MappingOutputComponent (const juce::ValueTree& node);
    ~MappingOutputComponent() override;

    juce::ValueTree& getValueTree() override { return tree; }

    /** Where cords end, relative to the node. */
    juce::Point<int> getPortAnchor() const { return inputPort.getPosition() + juce::Point<int> (0, 5); }

    juce::int64 uniqueId = 0;
    PatchCordPortComponent inputPort;
    /** One row per output node; the canvas places them. */
    juce::OwnedArray<juce::Component> overviews;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingOutputComponent)
};
