/*
 * Keeps one selection and one clipboard for the program and moves nodes between scene trees
 * through them. Copying turns the selected components into detached copies of their nodes, then
 * looks up the cords between them in a temporary copy of the scene. Pasting copies those again,
 * gives the whole batch new ids and sends each node by its type to the arrangement or the current
 * scene. The first selected item matters more than the rest: it decides whose scene is searched
 * for cords and which component carries out a cut.
 */
#include "editors/canvas/Clipboard.h"

#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "model/ArrangementManager.h"
#include "model/Scene.h"

namespace Clipboard
{
namespace
{
struct State
{
    juce::Array<SelectionEntry> selection;
    juce::Array<juce::ValueTree> clipboard;
    // A copy of the scene of the first selected item, valid only while copying.
    juce::ValueTree sourceScene;
};

State& state()
{
    static State s;
    return s;
}

int indexInSelection (const SelectableComponent* component)
{
    // Entries of deleted components read as null, so a null argument would match one of them
    // without this test.
    if (component == nullptr)
        return -1;

    const auto& selection = state().selection;

    for (int i = 0; i < selection.size(); ++i)
        if (selection.getReference (i).getComponent() == component)
            return i;

    return -1;
}

// Every paste goes to the real current scene, looked up anew for each node.
void pasteNode (const juce::ValueTree& node, juce::UndoManager* undoManager)
{
    if (node.hasType (ModelIds::SCENE))
    {
        if (auto* manager = ArrangementManager::getInstanceWithoutCreating())
            manager->getArrangement().duplicateScene (node, true, false);

        return;
    }

    // The id flag is false because paste has already renewed the ids of the whole batch; another
    // new id here would part a mapping input or output from its cords.
    if (const auto scene = Arrangement::getCurrentSceneTree(); scene.isValid())
        pasteInto (scene, node, false, undoManager);
}
} // namespace

void pasteInto (const juce::ValueTree& scene, const juce::ValueTree& node, bool freshUniqueId,
                juce::UndoManager* undoManager)
{
    if (node.hasType (ModelIds::MAPPINGINPUT))
        Scene::pasteMappingInput (scene, node, freshUniqueId, undoManager);
    else if (node.hasType (ModelIds::MAPPINGOUTPUT))
        Scene::pasteMappingOutput (scene, node, freshUniqueId, undoManager);
    else if (node.hasType (ModelIds::INSTRUMENT))
        Scene::pasteInstrument (scene, node, undoManager);
    else if (node.hasType (ModelIds::CONNECTEDNODE))
        Scene::addConnectionNode (scene, node, undoManager);
}

//==============================================================================
bool isSelected (const SelectableComponent* component)
{
    return indexInSelection (component) >= 0;
}

void addToSelection (SelectableComponent* component)
{
    // Since duplicates are refused here, a component has one entry at most, and deselect needs to
    // remove only one index.
    if (component != nullptr && !isSelected (component))
        state().selection.add (component);
}

void selectOnly (SelectableComponent* component)
{
    clearSelection();
    addToSelection (component);
}

void deselect (const SelectableComponent* component)
{
    if (const auto index = indexInSelection (component); index >= 0)
        state().selection.remove (index);
}

void clearSelection()
{
    state().selection.clear();
}

void clearClipboard()
{
    state().clipboard.clear();
}

void clearSelectionAndClipboard()
{
    clearSelection();
    clearClipboard();
}

const juce::Array<SelectionEntry>& getSelection()
{
    return state().selection;
}

const juce::Array<juce::ValueTree>& getClipboard()
{
    return state().clipboard;
}

//==============================================================================
void copySelection()
{
    auto& s = state();
    // Cleared first, so copying an empty selection leaves an empty clipboard.
    s.clipboard.clear();

    for (const auto& entry : s.selection)
        if (auto* component = entry.getComponent())
            s.clipboard.add (component->getValueTree().createCopy());

    // The scene is the grandparent of the item's node (node, its list, scene).
    if (!s.selection.isEmpty())
        if (auto* first = s.selection.getFirst().getComponent())
            s.sourceScene = first->getValueTree().getParent().getParent().createCopy();

    // Stays invalid when nothing is selected or the first component has gone; then no cords are
    // looked up.
    if (s.sourceScene.isValid())
    {
        copyConnections();
        s.sourceScene = {};
    }
}

void copyConnections()
{
    auto& clipboard = state().clipboard;
    // Gathered apart, because adding to the clipboard inside loops that run over it could move its
    // storage.
    juce::Array<juce::ValueTree> cords;

    for (const auto& input : clipboard)
    {
        if (!input.hasType (ModelIds::MAPPINGINPUT))
            continue;

        for (const auto& output : clipboard)
        {
            if (!output.hasType (ModelIds::MAPPINGOUTPUT))
                continue;

            // A pair joined on both ports yields two cords; 2 inputs and 3 outputs cost 12
            // look-ups.
            for (int port = 0; port < 2; ++port)
                if (auto cord = findConnection ((juce::int64) input[ModelIds::UniqueId],
                                                (juce::int64) output[ModelIds::UniqueId], port);
                    cord.isValid())
                    cords.add (cord);
        }
    }

    clipboard.addArray (cords);
}

juce::ValueTree findConnection (juce::int64 inputId, juce::int64 outputId, int port)
{
    // Without a cord list the look-up gives an invalid tree with no children, so the loop ends at
    // once.
    for (const auto& cord : state().sourceScene.getChildWithName (ModelIds::CONNECTEDNODELIST))
        if ((juce::int64) cord[ModelIds::MappingInputUniqueId] == inputId &&
            (juce::int64) cord[ModelIds::MappingOutputUniqueId] == outputId &&
            (int) cord[ModelIds::MappingInputPortNumber] == port)
            return cord.createCopy();

    return {};
}

void copyTree (const juce::ValueTree& node)
{
    clearClipboard();
    state().clipboard.add (node.createCopy());
}

void paste (juce::UndoManager* undoManager)
{
    // Fresh copies leave the clipboard's own nodes and ids untouched, so that the same content can
    // be pasted again.
    juce::Array<juce::ValueTree> copies;

    for (const auto& node : state().clipboard)
        copies.add (node.createCopy());

    // All copies go in one call, since cords name their ends by id and must change together with
    // them.
    Scene::renewUniqueIds (copies);

    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("Paste");

    // Nodes come before their cords in the clipboard, so the scene has made
    // the pasted mapping inputs and outputs by the time each cord arrives.
    for (const auto& node : copies)
        pasteNode (node, undoManager);
}

void paste()
{
    paste (getGlobalUndoManager());
}

void cutSelection()
{
    const auto& selection = state().selection;

    if (!selection.isEmpty())
        if (auto* first = selection.getFirst().getComponent())
            first->cutSelection();
}
} // namespace Clipboard
