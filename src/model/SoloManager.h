#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Keeps the current arrangement's "SoloCount" equal to the number of soloed
    items (mapping outputs, their output nodes, instruments) in all of its
    scenes. Counts each change as it happens; a full recount only on binding
    and when the running count went below zero. Registered as the listener
    that binding defaults skip, so an added "Solo" default is never counted.

    Message thread only. */
class SoloManager : public juce::ValueTree::Listener
{
public:
    ~SoloManager() override;

    /** Stops listening to the previous node, binds this one and recounts. */
    void setArrangement (const juce::ValueTree& arrangementNode);

    /** Full recount of the bound node, written to its "SoloCount". */
    void recount();

    int getCount() const noexcept { return count; }

    /** Whether a node's "Solo" takes part in the count. */
    static bool isSoloable (const juce::ValueTree& node);

    /** The number of soloed items in one "SCENE" node. */
    static int countSolosInScene (const juce::ValueTree& sceneNode);

private:
    SoloManager();

    void update();
    void add (int delta);
    void countIn (const juce::ValueTree& node, int direction);
    void countInScene (const juce::ValueTree& sceneNode, int direction);

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    juce::ValueTree arrangementTree;
    int count = 0;

public:
    // getInstance: the one instance, made on first use under a lock; deleteInstance at shut-down.
    JUCE_DECLARE_SINGLETON (SoloManager, false)

private:
    JUCE_DECLARE_NON_COPYABLE (SoloManager)
};
