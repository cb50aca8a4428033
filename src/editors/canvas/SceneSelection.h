#pragma once

#include "core/TreeObjectList.h"
#include "editors/canvas/NodeComponentFactory.h"

/** The selection side of a scene canvas: the canvas's own selected items
    (kept in its SelectionCanvas) and the program-wide one (Clipboard) kept in
    step, the lasso, and the edits of the selected nodes: colour, mute and
    solo, delete, and grouping mapping outputs into one and back.

    Every structural edit is one named transaction of the program's undo
    manager. The canvas owns the helper and the node lists it reads. Message
    thread only. */
class SceneSelection : public juce::LassoSource<SelectableComponent*>
{
public:
    SceneSelection (juce::Component& canvas, SelectionCanvas& selectionCanvas,
                    const TreeObjectList<MappingInputComponent>& inputNodes,
                    const TreeObjectList<MappingOutputComponent>& outputNodes,
                    const TreeObjectList<InstrumentComponent>& instrumentNodes);

    //==============================================================================
    void selectOnly (SelectableComponent* item);
    void selectIfNotSelected (SelectableComponent* item);
    void deselectAll();
    /** A node leaves: it leaves both selections. */
    void forget (SelectableComponent* item);

    int getNumSelected() { return items().getNumSelected(); }
    SelectableComponent* getSelectedItem (int index);
    bool isSelected (SelectableComponent* item) { return items().isSelected (item); }
    bool isOnlySelected (SelectableComponent* item);

    //==============================================================================
    /** Empties both selections. */
    void clear();
    void beginLasso (const juce::MouseEvent& e);
    void dragLasso (const juce::MouseEvent& e);
    void endLasso();

    void findLassoItemsInArea (juce::Array<SelectableComponent*>& results, const juce::Rectangle<int>& area) override;
    juce::SelectedItemSet<SelectableComponent*>& getLassoSelection() override;

    //==============================================================================
    void setColour (juce::Colour colour);
    /** Flips the property on the selected outputs and instruments: off when all have it, else on. */
    void toggle (const juce::Identifier& property);
    void deleteSelected();

    bool canGroup();
    void groupMappingOutputs();
    void ungroupMappingOutput (juce::ValueTree mappingOutput);

private:
    juce::SelectedItemSet<SelectableComponent*>& items() { return selectionCanvas.getSelectedItems(); }
    void keepProgramWideSelectionInStep();

    juce::Component& canvas;
    SelectionCanvas& selectionCanvas;
    const TreeObjectList<MappingInputComponent>& inputNodes;
    const TreeObjectList<MappingOutputComponent>& outputNodes;
    const TreeObjectList<InstrumentComponent>& instrumentNodes;
    juce::LassoComponent<SelectableComponent*> lasso;

    JUCE_DECLARE_NON_COPYABLE (SceneSelection)
};
