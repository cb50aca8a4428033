/*
 * Turns clicks and menu choices on a canvas item into changes of the selection, the clipboard and
 * the scene. Each operation finds the canvas through the item's parents and works on that canvas's
 * whole selection, not just on the item that was clicked. Copy and cut first mirror this selection
 * into Clipboard's program-wide list, and cut and delete share removeSelectedItems. Removal may
 * destroy the very item whose method is running, so nothing after it relies on that item's
 * members.
 */
#include "editors/canvas/SelectableComponent.h"

#include "core/GlobalUndoManager.h"
#include "core/ModelIds.h"
#include "editors/canvas/Clipboard.h"
#include "editors/canvas/PlainNodeFace.h"
#include "editors/canvas/SceneComponent.h"
#include "model/Scene.h"
#include "ui/ColourPalette.h"

SelectionCanvas* SelectableComponent::findCanvas() const
{
    // The search starts at the parent and gives null for an item outside any canvas, so callers
    // check the result.
    return findParentComponentOfClass<SelectionCanvas>();
}

bool SelectableComponent::updateSelection (const juce::MouseEvent& event)
{
    if (event.eventComponent != this && !isParentOf (event.eventComponent))
        return false;

    auto* canvas = findCanvas();
    const auto& mods = event.mods;
    // Read before anything changes, since the right-click rule below depends on the state before
    // the click.
    const bool selectedInCanvas = canvas != nullptr && canvas->getSelectedItems().isSelected (this);

    // Shift is tested first and wins when the command key is down as well.
    if (mods.isShiftDown())
    {
        Clipboard::addToSelection (this);

        if (canvas != nullptr)
            canvas->addToSelection (this);
    }
    else if (mods.isCommandDown())
    {
        Clipboard::deselect (this);

        if (canvas != nullptr)
            canvas->deselect (this);
    }
    else
    {
        // A right click on a selected item keeps a multiple selection for its menu.
        const bool keepSelection =
            (mods.isPopupMenu() && selectedInCanvas) || (!mods.isPopupMenu() && mods.isAltDown());

        // A right click on an unselected item still selects it alone, even with alt held. Without
        // a canvas a plain click leaves the program-wide selection as it was too.
        if (!keepSelection && canvas != nullptr)
        {
            Clipboard::selectOnly (this);
            canvas->getSelectedItems().deselectAll();
            canvas->addToSelection (this);
        }
    }

    // The click may have changed the selected state of sibling items, so the whole parent is
    // redrawn.
    if (auto* parent = getParentComponent())
        parent->repaint();

    return true;
}

void SelectableComponent::duplicateSelection()
{
    auto* canvas = findCanvas();

    if (canvas == nullptr)
        return;

    auto scene = canvas->getSceneTree();
    auto* undoManager = getGlobalUndoManager();
    const auto& selection = canvas->getSelectedItems();

    if (selection.getNumSelected() > 0 && undoManager != nullptr)
        undoManager->beginNewTransaction ("Duplicate Items");

    // Copies start without cords: the cords name the originals' ids.
    for (auto* item : selection)
    {
        // createCopy gives a deep copy without a parent, so it can be pasted while the original
        // stays in the scene. The loop walks the canvas's live set, which must not change
        // meanwhile.
        const auto node = item->getValueTree().createCopy();

        if (!node.hasType (ModelIds::CONNECTEDNODE))
            Clipboard::pasteInto (scene, node, true, undoManager);
    }
}

// Begins no transaction itself: deleteSelection and cutSelection each open one under their own
// name before calling it.
void SelectableComponent::removeSelectedItems (SelectionCanvas& canvas)
{
    auto* undoManager = getGlobalUndoManager();
    auto& selection = canvas.getSelectedItems();

    // Removing a node deletes its item, so each item is fetched again at its
    // turn and only a copy of its node is kept across the removal.
    for (int i = selection.getNumSelected(); --i >= 0;)
    {
        // One removal may take several items out of the set. If four are selected and the first
        // pass leaves two, i = 2 is skipped and i = 1 carries on.
        if (i >= selection.getNumSelected())
            continue;

        auto* item = selection.getSelectedItem (i);
        // Becomes null when the component is deleted, which the plain pointer cannot show.
        const juce::Component::SafePointer<SelectableComponent> alive (item);
        const auto node = item->getValueTree();

        // The program-wide list knows the item only while it lives.
        Clipboard::deselect (item);

        if (node.hasType (ModelIds::MAPPINGINPUT))
            Scene::removeMappingInput (node, undoManager);
        else if (node.hasType (ModelIds::MAPPINGOUTPUT))
            Scene::removeMappingOutput (node, undoManager);
        else
            Scene::removeNode (node, undoManager);

        // The canvas may have deleted the item with its node; then only the
        // pointer value leaves the set.
        if (alive != nullptr)
            canvas.deselect (item);
        else
            selection.deselect (item);
    }
}

void SelectableComponent::deleteSelection()
{
    // Runs before the canvas is looked up, so the clipboard is emptied even when there is nothing
    // to delete from.
    Clipboard::clearClipboard();

    auto* canvas = findCanvas();

    if (canvas == nullptr)
        return;

    if (auto* undoManager = getGlobalUndoManager())
        undoManager->beginNewTransaction ("Delete Scene Mappings");

    removeSelectedItems (*canvas);
}

void SelectableComponent::listCanvasSelection (SelectionCanvas* canvas)
{
    // Only adds, so callers empty the program-wide list first.
    if (canvas != nullptr)
        for (auto* item : canvas->getSelectedItems())
            Clipboard::addToSelection (item);
}

void SelectableComponent::copySelection()
{
    Clipboard::clearSelectionAndClipboard();
    // The list has to be filled before Clipboard::copySelection; without a canvas it stays empty.
    listCanvasSelection (findCanvas());
    Clipboard::copySelection();
}

void SelectableComponent::cutSelection()
{
    Clipboard::clearSelectionAndClipboard();

    auto* canvas = findCanvas();

    if (canvas == nullptr)
        return;

    listCanvasSelection (canvas);
    // The copy must be taken while the items still exist. The removal below calls
    // removeSelectedItems directly because deleteSelection would empty the clipboard again.
    Clipboard::copySelection();

    if (auto* undoManager = getGlobalUndoManager())
        undoManager->beginNewTransaction ("Cut Scene Mappings");

    removeSelectedItems (*canvas);
    Clipboard::clearSelection();
}

void SelectableComponent::addEditItems (juce::PopupMenu& menu)
{
    menu.addItem (copyItem, "Copy");
    menu.addItem (cutItem, "Cut");
    menu.addItem (duplicateItem, "Duplicate");
    menu.addItem (deleteItem, "Delete");
}

bool SelectableComponent::performEditItem (int itemId)
{
    switch (itemId)
    {
        case copyItem:
            copySelection();
            return true;
        case cutItem:
            cutSelection();
            return true;
        case duplicateItem:
            duplicateSelection();
            return true;
        case deleteItem:
            deleteSelection();
            return true;
        default:
            // Also reached for 0, which JUCE reports when a menu is dismissed. The false result
            // lets the caller try its own entries.
            return false;
    }
}

//==============================================================================
SelectableComponent::ColourItems::ColourItems (int firstItemId)
    : firstId (firstItemId)
    , palette (std::make_shared<ColourPalette>())
{
}

void SelectableComponent::ColourItems::addTo (juce::PopupMenu& menu) const
{
    menu.addItem (firstId, "Copy Colour");
    menu.addItem (firstId + 1, "Paste Colour");
    menu.addSeparator();
    // The menu only refers to the palette and does not own it, so a ColourItems sharing it must
    // live until the menu closes. The last argument makes a click on the palette trigger the
    // entry.
    menu.addCustomItem (firstId + 2, *palette, palette->getWidth(), palette->getHeight(), true);
}

bool SelectableComponent::performColourItem (int itemId, const ColourItems& items)
{
    // With firstId 10, ids 10, 11 and 12 give entries 0, 1 and 2, while 13 gives 3 and is refused.
    // firstId must keep clear of the edit ids 1 to 4 when both sets share a menu.
    const int entry = itemId - items.firstId;

    if (entry < 0 || entry > 2)
        return false;

    if (entry == 0)
    {
        copiedColour = PlainNodeFace::getLabelColour (getValueTree());
        return true;
    }

    const auto colour = entry == 1 ? copiedColour : items.palette->selectedColour;
    auto* scene = findParentComponentOfClass<SceneComponent>();

    // Transparent black stands for no colour. The id was still one of these entries, so the result
    // is true even when nothing is coloured.
    if (scene != nullptr && colour != juce::Colour (0x00000000))
        scene->setColourOfSelection (colour);

    return true;
}
