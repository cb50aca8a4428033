#include "editors/canvas/Clipboard.h"

#include "core/GlobalUndoManager.h"
#include "core/MissingHook.h"

#include "core/ModelIds.h"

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
    PasteTarget pasteTarget;
};

State& state()
{
    static State s;
    return s;
}

int indexInSelection (const SelectableComponent* component)
{
    if (component == nullptr)
        return -1;

    const auto& selection = state().selection;

    for (int i = 0; i < selection.size(); ++i)
        if (selection.getReference (i).getComponent() == component)
            return i;

    return -1;
}

//==============================================================================
// The scene tree operations paste needs: appends to a scene's lists and new
// ids for copies, on nodes only; the scene's objects follow the tree.

void appendToList (const juce::ValueTree& scene, const juce::Identifier& listType, const juce::ValueTree& node,
                   juce::UndoManager* undoManager)
{
    if (auto list = scene.getChildWithName (listType); list.isValid())
        list.appendChild (node.createCopy(), undoManager);
}

void renewIds (juce::Array<juce::ValueTree>& nodes, const juce::Identifier& nodeType,
               const juce::Identifier& cordProperty, const std::function<juce::int64()>& createUniqueId)
{
    for (auto& node : nodes)
    {
        if (!node.hasType (nodeType))
            continue;

        const auto oldId = (juce::int64) node[ModelIds::UniqueId];
        const auto newId = createUniqueId();
        node.setProperty (ModelIds::UniqueId, newId, nullptr);

        for (auto& cord : nodes)
            if (cord.hasType (ModelIds::CONNECTEDNODE) && (juce::int64) cord[cordProperty] == oldId)
                cord.setProperty (cordProperty, newId, nullptr);
    }
}

/** Fresh ids for the mapping inputs and outputs of a list of copies, with the
    cords in the list following them. */
void renewUniqueIds (juce::Array<juce::ValueTree>& nodes)
{
    const auto& target = state().pasteTarget;
    renewIds (nodes, ModelIds::MAPPINGINPUT, ModelIds::MappingInputUniqueId, target.createMappingInputId);
    renewIds (nodes, ModelIds::MAPPINGOUTPUT, ModelIds::MappingOutputUniqueId, target.createMappingOutputId);
}

juce::ValueTree getCurrentScene()
{
    const auto& lookUp = state().pasteTarget.getCurrentSceneTree;
    return lookUp ? lookUp() : juce::ValueTree();
}

void pasteNode (const juce::ValueTree& node, juce::UndoManager* undoManager)
{
    if (node.hasType (ModelIds::SCENE))
    {
        if (const auto& duplicate = state().pasteTarget.duplicateScene)
            duplicate (node);

        return;
    }

    static const std::pair<juce::Identifier, juce::Identifier> listOfType[] = {
        {ModelIds::MAPPINGINPUT, ModelIds::MAPPINGINPUTLIST},
        {ModelIds::MAPPINGOUTPUT, ModelIds::MAPPINGOUTPUTLIST},
        {ModelIds::INSTRUMENT, ModelIds::INSTRUMENTLIST},
        {ModelIds::CONNECTEDNODE, ModelIds::CONNECTEDNODELIST},
    };

    for (const auto& [type, list] : listOfType)
    {
        if (node.hasType (type))
        {
            if (const auto scene = getCurrentScene(); scene.isValid())
                appendToList (scene, list, node, undoManager);

            return;
        }
    }
}
} // namespace

//==============================================================================
bool isSelected (const SelectableComponent* component)
{
    return indexInSelection (component) >= 0;
}

void addToSelection (SelectableComponent* component)
{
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
    s.clipboard.clear();

    for (const auto& entry : s.selection)
        if (auto* component = entry.getComponent())
            s.clipboard.add (component->getValueTree().createCopy());

    // The scene is the grandparent of the item's node (node, its list, scene).
    if (!s.selection.isEmpty())
        if (auto* first = s.selection.getFirst().getComponent())
            s.sourceScene = first->getValueTree().getParent().getParent().createCopy();

    if (s.sourceScene.isValid())
    {
        copyConnections();
        s.sourceScene = {};
    }
}

void copyConnections()
{
    auto& clipboard = state().clipboard;
    juce::Array<juce::ValueTree> cords;

    for (const auto& input : clipboard)
    {
        if (!input.hasType (ModelIds::MAPPINGINPUT))
            continue;

        for (const auto& output : clipboard)
        {
            if (!output.hasType (ModelIds::MAPPINGOUTPUT))
                continue;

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
    if (const auto& target = state().pasteTarget; !target.getCurrentSceneTree || !target.duplicateScene ||
                                                  !target.createMappingInputId || !target.createMappingOutputId)
    {
        reportMissingHook ("the clipboard's paste target");
        return;
    }

    juce::Array<juce::ValueTree> copies;

    for (const auto& node : state().clipboard)
        copies.add (node.createCopy());

    renewUniqueIds (copies);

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

void setPasteTarget (PasteTarget target)
{
    state().pasteTarget = std::move (target);
}
} // namespace Clipboard
