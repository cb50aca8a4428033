#pragma once

#include "core/TreeObjectList.h"
#include "editors/canvas/NodeComponentFactory.h"
#include "editors/canvas/PatchCordLayer.h"
#include "editors/canvas/SceneDropTarget.h"
#include "editors/canvas/SceneSelection.h"

/** The editing surface of one scene: its mapping inputs in a left column, its
    mapping outputs in a right column and its instruments in rows along the
    top, with the patch cords that join input ports to outputs.

    Nodes are selected by click or lasso; device inputs dropped on it become
    mapping inputs; Backspace deletes the selected cord or nodes; typed
    numbers connect the selected inputs to outputs; M and S mute and solo. The
    canvas changes the scene's tree only, each user edit one named transaction
    of the program's undo manager, and mirrors the tree's nodes as components.

    Two selections live side by side: the program-wide one (Clipboard), which
    the nodes paint and the clipboard commands use, and the canvas's own
    selectedItems, which the lasso, the keys and the node operations use.

    The canvas lays the nodes out, takes the keys and follows the scene's
    tree; its patch cords (PatchCordLayer), its selection and lasso
    (SceneSelection) and its drops (SceneDropTarget) are parts it owns.

    Message thread only. */
class SceneComponent : public juce::Component,
                       public juce::ValueTree::Listener,
                       public juce::DragAndDropContainer,
                       public juce::DragAndDropTarget,
                       public juce::KeyListener,
                       public SelectionCanvas,
                       private juce::Timer
{
public:
    /** With buildNodesNow false the canvas makes its node components when it
        is first made visible: an arrangement's canvases cost nothing until
        their scene is shown. */
    explicit SceneComponent (const juce::ValueTree& sceneNode, bool buildNodesNow = true);
    ~SceneComponent() override;

    juce::ValueTree getSceneTree() const override { return sceneTree; }

    //==============================================================================
    // Selection
    /** The item becomes the only selected one, program-wide and on the canvas,
        and takes the keyboard focus when it is on screen. */
    void selectOnly (SelectableComponent* item) { selection.selectOnly (item); }
    /** selectOnly without the focus, unless the item is selected already. */
    void selectIfNotSelected (SelectableComponent* item) { selection.selectIfNotSelected (item); }
    /** addToSelection and deselect (SelectionCanvas) change the canvas selection only. */
    void deselectAll() { selection.deselectAll(); }

    int getNumSelected() { return selection.getNumSelected(); }
    SelectableComponent* getSelectedItem (int index) { return selection.getSelectedItem (index); }
    bool isSelected (SelectableComponent* item) { return selection.isSelected (item); }
    bool isOnlySelected (SelectableComponent* item) { return selection.isOnlySelected (item); }

    //==============================================================================
    // Node operations
    void setColourOfSelection (juce::Colour colour) { selection.setColour (colour); }
    bool canGroupSelection() { return selection.canGroup(); }
    void groupSelectedMappingOutputs() { selection.groupMappingOutputs(); }
    void ungroupMappingOutput (juce::ValueTree mappingOutput) { selection.ungroupMappingOutput (mappingOutput); }
    /** Fades every node and cord but the input's own, its cords and the outputs it feeds. */
    void isolateMappingInput (MappingInputComponent& input);
    void setNodeAlpha (float alpha);

    //==============================================================================
    // Patch cords
    /** One drag event from a port: starts the dragged cord on the first one. */
    void dragPatchCord (const juce::MouseEvent& e, const juce::ValueTree& inputNode, int port)
    {
        cords.drag (e, inputNode, port);
    }

    bool isCordSelected() const noexcept { return cords.isSelected(); }
    bool isDraggingCord() const noexcept { return cords.isDragging(); }
    /** The cords as last laid out (each paint lays them out again after a
        change of the nodes, their links or their places), in drawing order. */
    const juce::Array<juce::Path>& getCordPaths() const noexcept { return cords.getPaths(); }

    //==============================================================================
    // Node components
    void rebuildNodeComponents();
    /** Whether the node components have been made (see the constructor). */
    bool hasNodeComponents() const noexcept { return nodesBuilt; }
    int getNumInputNodes() const { return inputNodes.size(); }
    int getNumOutputNodes() const { return outputNodes.size(); }
    int getNumInstrumentNodes() const { return instrumentNodes.size(); }
    MappingInputComponent* getInputNode (int index) const { return inputNodes[index]; }
    MappingOutputComponent* getOutputNode (int index) const { return outputNodes[index]; }
    InstrumentComponent* getInstrumentNode (int index) const { return instrumentNodes[index]; }
    /** The component showing the node, if any. */
    SelectableComponent* findNodeComponent (const juce::ValueTree& node) const;

    //==============================================================================
    void resized() override;
    void visibilityChanged() override;
    void childrenChanged() override;
    void paintOverChildren (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component* originator) override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails& details) override { dropTarget.itemDragEnter (details); }
    void itemDragExit (const SourceDetails& details) override { dropTarget.itemDragExit (details); }
    void itemDropped (const SourceDetails& details) override { dropTarget.itemDropped (details); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

private:
    void timerCallback() override;

    void nodeAdded (SelectableComponent* node, const juce::ValueTree& tree);
    void nodeRemoved (SelectableComponent* node);
    void outputNodeRemoved (MappingOutputComponent* output);
    void selectAndInspect (SelectableComponent* node);
    void connectTypedNumber();
    void paintNumbers (juce::Graphics&, juce::Rectangle<int> clip) const;

    juce::ValueTree sceneTree;
    bool nodesBuilt = false;
    bool typingNumber = false;
    int typedPort = 0;
    juce::String typedNumber;
    /** A node announced as new before its component existed: selected when it arrives. */
    juce::ValueTree pendingSelection;

    // They read the node lists below but never while either is made or destroyed.
    PatchCordLayer cords;
    SceneSelection selection;
    SceneDropTarget dropTarget;

    // Declared last: they are destroyed first and delete the nodes.
    TreeObjectList<InstrumentComponent> instrumentNodes;
    TreeObjectList<MappingOutputComponent> outputNodes;
    TreeObjectList<MappingInputComponent> inputNodes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneComponent)
};
