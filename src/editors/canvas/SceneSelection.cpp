/*
 * Works on two selections, the canvas's set reached through items() and the program-wide one in
 * Clipboard, and turns the selected components into edits of their tree nodes. During a lasso drag
 * JUCE asks findLassoItemsInArea for the nodes under the rectangle and writes them into the
 * canvas's set, after which the program-wide list is rebuilt from it. Edits that add or remove
 * nodes first gather the ValueTrees they need, because the components and the selection can change
 * underneath them.
 */
#include "editors/canvas/SceneSelection.h"

#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "editors/canvas/Clipboard.h"
#include "model/Scene.h"

namespace
{
const juce::Colour orange{0xffffa500};
} // namespace

// Everything passed in is kept by reference, so the canvas, its selection and the three node lists
// must outlive this object.
SceneSelection::SceneSelection (juce::Component& canvasComponent, SelectionCanvas& canvasSelection,
                                const TreeObjectList<MappingInputComponent>& inputs,
                                const TreeObjectList<MappingOutputComponent>& outputs,
                                const TreeObjectList<InstrumentComponent>& instruments)
    : canvas (canvasComponent)
    , selectionCanvas (canvasSelection)
    , inputNodes (inputs)
    , outputNodes (outputs)
    , instrumentNodes (instruments)
{
    lasso.setColour (juce::LassoComponent<SelectableComponent*>::lassoOutlineColourId, orange);
}

//==============================================================================
void SceneSelection::selectOnly (SelectableComponent* item)
{
    Clipboard::selectOnly (item);
    items().selectOnly (item);

    // JUCE expects a component to be showing before it takes the keyboard focus.
    if (item != nullptr && item->isShowing())
        item->grabKeyboardFocus();

    canvas.repaint();
}

// Leaves a multiple selection whole when the item is part of it: with A and B selected, B changes
// nothing, while C replaces both.
void SceneSelection::selectIfNotSelected (SelectableComponent* item)
{
    if (items().isSelected (item))
        return;

    Clipboard::selectOnly (item);
    items().selectOnly (item);
    canvas.repaint();
}

// Touches the canvas's set only; clear() is the call that also empties the program-wide one.
void SceneSelection::deselectAll()
{
    items().deselectAll();
}

// The canvas's set holds plain pointers, so a component has to be forgotten before its pointer
// goes stale.
void SceneSelection::forget (SelectableComponent* item)
{
    items().deselect (item);
    Clipboard::deselect (item);
}

SelectableComponent* SceneSelection::getSelectedItem (int index)
{
    // An index outside the selection gives null: with two items selected, 0 and 1 are valid, -1
    // and 2 are not.
    return juce::isPositiveAndBelow (index, items().getNumSelected()) ? items().getSelectedItem (index) : nullptr;
}

bool SceneSelection::isOnlySelected (SelectableComponent* item)
{
    return items().getNumSelected() == 1 && items().isSelected (item);
}

void SceneSelection::keepProgramWideSelectionInStep()
{
    // Rebuilds the list from scratch, so items that the lasso has just dropped vanish from it too.
    Clipboard::clearSelection();

    for (auto* item : items())
        Clipboard::addToSelection (item);
}

//==============================================================================
void SceneSelection::clear()
{
    Clipboard::clearSelection();
    items().deselectAll();
}

void SceneSelection::beginLasso (const juce::MouseEvent& e)
{
    // The lasso is added hidden and becomes visible on the first dragLasso. It has to be a child
    // of the canvas, since its bounds are the area searched for nodes.
    canvas.addChildComponent (lasso);
    lasso.beginLasso (e, this);
}

void SceneSelection::dragLasso (const juce::MouseEvent& e)
{
    lasso.toFront (false);
    lasso.dragLasso (e);
    // Must follow lasso.dragLasso, which is what updates the canvas's set.
    keepProgramWideSelectionInStep();
}

void SceneSelection::endLasso()
{
    lasso.endLasso();
    // The lasso is a member, so this only detaches it and the next beginLasso can add it again.
    canvas.removeChildComponent (&lasso);
}

void SceneSelection::findLassoItemsInArea (juce::Array<SelectableComponent*>& results, const juce::Rectangle<int>& area)
{
    auto take = [&] (SelectableComponent* node)
    {
        // A partial overlap is enough, but touching edges are not: an area from 0 to 50 takes a
        // node starting at 40, not one starting at 50. An empty area or a node without a size
        // never matches. Both rectangles must share the canvas's coordinates, so nodes are
        // expected to be its direct children.
        if (node != nullptr && !area.isEmpty() && !node->getBounds().isEmpty() && node->getBounds().intersects (area))
            results.add (node);
    };

    for (auto* node : inputNodes)
        take (node);

    for (auto* node : outputNodes)
        take (node);

    for (auto* node : instrumentNodes)
        take (node);
}

juce::SelectedItemSet<SelectableComponent*>& SceneSelection::getLassoSelection()
{
    return items();
}

//==============================================================================
void SceneSelection::setColour (juce::Colour colour)
{
    auto* undo = getGlobalUndoManager();
    undo->beginNewTransaction ("Set colour of selected items");

    for (auto* item : items())
    {
        auto node = item->getValueTree();

        // The colour is stored as ARGB hex text, so opaque orange becomes "ffffa500". Nodes of
        // other types are skipped.
        if (node.hasType (ModelIds::MAPPINGINPUT) || node.hasType (ModelIds::MAPPINGOUTPUT) ||
            node.hasType (ModelIds::INSTRUMENT))
            node.setProperty (ModelIds::LabelColour, juce::String::toHexString ((int) colour.getARGB()), undo);
    }
}

void SceneSelection::toggle (const juce::Identifier& property)
{
    juce::Array<juce::ValueTree> trees;

    for (auto* item : items())
        if (item->getValueTree().hasType (ModelIds::MAPPINGOUTPUT) ||
            item->getValueTree().hasType (ModelIds::INSTRUMENT))
            trees.add (item->getValueTree());

    // A mixed selection is first switched on as a whole: on and off become on and on, and the next
    // call turns both off. A node without the property counts as off.
    bool allOn = true;

    for (const auto& tree : trees)
        allOn = allOn && (bool) tree[property];

    // The null undo manager keeps this switch out of the undo history.
    for (auto& tree : trees)
        tree.setProperty (property, !allOn, nullptr);
}

void SceneSelection::deleteSelected()
{
    auto* undo = getGlobalUndoManager();
    undo->beginNewTransaction ("Delete Selected Items");

    // Removing a node deletes its component, which leaves the selection.
    juce::Array<juce::ValueTree> trees;

    for (auto* item : items())
        trees.add (item->getValueTree());

    // Each ValueTree in the array keeps its node alive, so the loop does not depend on the
    // selection or the components.
    for (const auto& tree : trees)
    {
        if (tree.hasType (ModelIds::MAPPINGINPUT))
            Scene::removeMappingInput (tree, undo);
        else if (tree.hasType (ModelIds::MAPPINGOUTPUT))
            Scene::removeMappingOutput (tree, undo);
        else if (tree.hasType (ModelIds::INSTRUMENT))
            Scene::removeNode (tree, undo);
    }

    items().deselectAll();
    canvas.repaint();
}

//==============================================================================
bool SceneSelection::canGroup()
{
    // Without this check an empty selection would pass the loop and count as groupable.
    if (items().getNumSelected() == 0)
        return false;

    for (auto* item : items())
        if (!item->getValueTree().hasType (ModelIds::MAPPINGOUTPUT))
            return false;

    return true;
}

// Grouping and ungrouping are undoable like every other structural edit of the
// canvas: an edit left out of the history would shift the children that the
// recorded edits name by index, and undoing those would change the wrong nodes.
void SceneSelection::groupMappingOutputs()
{
    juce::Array<juce::ValueTree> collected;

    // The order of selection is kept, so the output selected first becomes the group.
    for (auto* item : items())
        if (item->getValueTree().hasType (ModelIds::MAPPINGOUTPUT))
            collected.add (item->getValueTree());

    if (collected.isEmpty())
        return;

    auto* undo = getGlobalUndoManager();
    undo->beginNewTransaction ("Group Mapping Outputs");

    juce::Array<juce::ValueTree> moved;

    // Empties every collected output, the first included, because a tree node can have only one
    // parent. A with a1, a2 and B with b1 give moved = a1, a2, b1, all of which end up under A.
    for (auto& mappingOutput : collected)
        while (mappingOutput.getNumChildren() > 0)
        {
            moved.add (mappingOutput.getChild (0));
            mappingOutput.removeChild (0, undo);
        }

    auto cords = selectionCanvas.getSceneTree().getChildWithName (ModelIds::CONNECTEDNODELIST);

    // Cords of the surviving output go too, so the group starts unconnected. Counting down keeps
    // the remaining indices valid after a removal, and the int64 casts compare ids as numbers even
    // if one is stored as text.
    for (const auto& mappingOutput : collected)
        for (int i = cords.getNumChildren(); --i >= 0;)
            if ((juce::int64) cords.getChild (i)[ModelIds::MappingOutputUniqueId] ==
                (juce::int64) mappingOutput[ModelIds::UniqueId])
                cords.removeChild (i, undo);

    // Starts at 1 because the first output stays as the group.
    for (int i = 1; i < collected.size(); ++i)
        Scene::removeMappingOutput (collected[i], undo);

    auto group = collected.getFirst();

    for (const auto& output : moved)
        group.appendChild (output, undo);

    group.setProperty (ModelIds::Name, "Group", undo);

    items().deselectAll();
    canvas.repaint();
    canvas.resized();
}

void SceneSelection::ungroupMappingOutput (juce::ValueTree mappingOutput)
{
    auto* undo = getGlobalUndoManager();
    undo->beginNewTransaction ("Ungroup Mapping Output");

    // Each child gets an output node of its own, so a group of three becomes three outputs. The
    // child is copied because the original must stay under its parent while the loop walks it. The
    // wrapper is not in the scene yet, so filling it needs no undo, and it takes over none of the
    // group's own properties.
    for (const auto& output : mappingOutput)
    {
        juce::ValueTree single (ModelIds::MAPPINGOUTPUT);
        single.appendChild (output.createCopy(), nullptr);
        Scene::pasteMappingOutput (selectionCanvas.getSceneTree(), single, true, undo);
    }

    // Comes last, once every child has been copied out; a group without children is simply
    // removed.
    Scene::removeMappingOutput (mappingOutput, undo);
}
