#pragma once

#include "core/TreeObjectList.h"
#include "editors/canvas/NodeComponentFactory.h"

#include <utility>

/** The patch cords of one scene canvas: links each input node's ports to the
    output nodes its cords name, lays the cords out as curves between the
    nodes' ports, paints them over the nodes, finds the one nearest a click
    (the selected cord) and follows a new cord dragged from a port.

    Laying out is lazy: a change of the nodes, their links or their places
    only marks the layout stale, and the next paint lays the cords out again;
    a paint strokes only the cords that cross its clip. The canvas owns the
    layer and the node lists it reads, and tells it of every such change.
    Message thread only. */
class PatchCordLayer
{
public:
    PatchCordLayer (juce::Component& canvas, const juce::ValueTree& sceneNode,
                    const TreeObjectList<MappingInputComponent>& inputNodes,
                    const TreeObjectList<MappingOutputComponent>& outputNodes);

    //==============================================================================
    /** Links every cord of the scene to the nodes it names. */
    void linkAll();
    void addCord (const juce::ValueTree& cord);
    void removeCord (const juce::ValueTree& cord);
    /** An output node leaves: no input keeps a link to it. */
    void unlinkOutput (MappingOutputComponent* output);
    /** An input node leaves: the selected cord no longer names it. */
    void forgetInput (MappingInputComponent* input);

    /** The nodes or their places changed: the next paint lays the cords out again. */
    void invalidate() noexcept { laidOut = false; }
    /** No cord stays selected until the next paint picks one again. */
    void deselect() noexcept { selected = false; }
    /** deselect, and the picked cord is forgotten (the nodes are made again). */
    void reset() noexcept;

    //==============================================================================
    /** A click on the canvas: the next paint selects the cord nearest it. */
    void clickedAt (juce::Point<float> position) noexcept;
    /** Removes the selected cord's tree nodes in one transaction. */
    void removeSelected();

    /** One drag event from a port: starts the dragged cord on the first one. */
    void drag (const juce::MouseEvent& e, const juce::ValueTree& inputNode, int port);
    /** Connects the dragged cord to every output whose port zone holds the point. */
    void endDrag (juce::Point<int> releasePosition);

    bool isSelected() const noexcept { return selected; }
    bool isDragging() const noexcept { return dragActive; }
    const juce::Array<juce::Path>& getPaths() const noexcept { return paths; }

    //==============================================================================
    void paintDraggedCord (juce::Graphics&) const;
    /** Lays out and picks as needed, then strokes the cords crossing the clip. */
    void paint (juce::Graphics&, juce::Rectangle<int> clip);

private:
    static juce::Path makeCordPath (juce::Point<float> start, juce::Point<float> end);
    static void strokeCord (juce::Graphics&, const juce::Path&, float thickness);

    /** The nodes a cord joins; both null unless both are here. */
    std::pair<MappingInputComponent*, MappingOutputComponent*> endsOf (const juce::ValueTree& cord) const;
    bool isDragInputInScene() const;
    /** Lays the cords out again from the nodes' places and links. */
    void layOut();
    /** Finds the cord nearest the last click on the canvas. */
    void pick();

    // The cords, laid out again only after something they depend on changed
    // (laidOut false); a paint strokes those that cross its clip.
    struct CordLayout
    {
        MappingInputComponent* input;
        int port, link;
        juce::Rectangle<float> bounds;
    };

    juce::Component& canvas;
    juce::ValueTree sceneTree;
    const TreeObjectList<MappingInputComponent>& inputNodes;
    const TreeObjectList<MappingOutputComponent>& outputNodes;

    juce::Array<juce::Path> paths;
    std::vector<CordLayout> layouts;
    bool laidOut = false;
    bool picked = false;
    int pickedCord = -1;
    float pickedDistance = 0.0f;
    juce::Point<float> lastClick;

    bool selected = false;
    MappingInputComponent* selectedInput = nullptr;
    int selectedPort = 0;
    int selectedIndex = -1;

    juce::ValueTree dragInput;
    bool dragActive = false;
    juce::Point<int> dragStart, dragEnd;
    int dragPort = 0;

    JUCE_DECLARE_NON_COPYABLE (PatchCordLayer)
};
