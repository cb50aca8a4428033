#pragma once

#include "editors/canvas/SelectableComponent.h"

#include <functional>

/** What a scene canvas does with a drop: a device input of the device-input
    list becomes a new mapping input (a dashed placeholder shows where while it
    is dragged over), and a mapping input or output node dragged within its
    column moves to where it was dropped. Each drop is one named transaction
    of the program's undo manager.

    The canvas stays the juce::DragAndDropTarget (JUCE looks for targets among
    components) and hands each call on. Message thread only. */
class SceneDropTarget
{
public:
    using SourceDetails = juce::DragAndDropTarget::SourceDetails;
    using NodeFinder = std::function<SelectableComponent*(const juce::ValueTree& node)>;

    SceneDropTarget (juce::Component& canvas, const juce::ValueTree& sceneNode, NodeFinder findNodeComponent);

    void itemDragEnter (const SourceDetails&);
    void itemDragExit (const SourceDetails&);
    void itemDropped (const SourceDetails&);

    /** Where the placeholder of a new mapping input goes: below the last one. */
    void setPlaceholderY (int y) noexcept { placeholderY = y; }
    void paintPlaceholder (juce::Graphics&) const;

private:
    void moveNode (const juce::Identifier& listType, const SourceDetails& details);
    void addMappingInput (const juce::var& description);

    juce::Component& canvas;
    juce::ValueTree sceneTree;
    NodeFinder findNode;
    int placeholderY = 0;
    bool deviceInputDragOver = false;

    JUCE_DECLARE_NON_COPYABLE (SceneDropTarget)
};
