#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ColourPalette;
class SelectableComponent;

/** The scene canvas's side of the selection helpers. The canvas that shows a
    scene (SceneComponent) derives from it besides juce::Component; an item
    finds it by walking up its parents, so items need no pointer to it.

    The canvas keeps its selected items here (use getSelectedItems() as the
    lasso's juce::SelectedItemSet) and overrides addToSelection / deselect when
    it wants more than the set change, calling these versions from its own.

    Message thread only. */
class SelectionCanvas
{
public:
    virtual ~SelectionCanvas() = default;

    /** The "SCENE" node the canvas shows. */
    virtual juce::ValueTree getSceneTree() const = 0;

    virtual void addToSelection (SelectableComponent* item) { selectedItems.addToSelection (item); }
    virtual void deselect (SelectableComponent* item) { selectedItems.deselect (item); }

    /** The canvas selection, in the order the items were selected. */
    juce::SelectedItemSet<SelectableComponent*>& getSelectedItems() noexcept { return selectedItems; }

private:
    juce::SelectedItemSet<SelectableComponent*> selectedItems;
};

/** Base of the scene canvas items (mapping inputs, mapping outputs,
    instruments): ties the item to the node it shows and carries the selection
    rule of a click and the Duplicate, Delete, Copy and Cut of the selected
    items, which work on the containing canvas's selection and on the
    program-wide selection and clipboard (Clipboard) together.

    How an item uses it:
    - mouseDown: `if (updateSelection (e)) showInspector();` and, for a popup
      click, a menu whose entries 1 "Copy", 2 "Cut", 3 "Duplicate", 4 "Delete"
      call copySelection, cutSelection, duplicateSelection, deleteSelection;
    - the items are children (at any depth) of a component that is also a
      SelectionCanvas; without one the operations do what little they can.

    Every edit is one named transaction of the program's undo manager
    ("Duplicate Items", "Delete Scene Mappings", "Cut Scene Mappings"); the
    changes of the selections and of the clipboard are not undoable. The kind
    of an item is read from its node's type. Message thread only. */
class SelectableComponent : public juce::Component
{
public:
    /** The model node the item shows: "MAPPINGINPUT", "MAPPINGOUTPUT" or "INSTRUMENT". */
    virtual juce::ValueTree& getValueTree() = 0;

    /** Applies a mouse-down to both selections: shift adds, ctrl removes, a
        plain click selects only this item; a right click on a selected item
        and an alt click keep the selection. False (and nothing changed) when
        the event did not happen on this item or one of its children. */
    bool updateSelection (const juce::MouseEvent& event);

    /** Copies of the selected items, new ids, no patch cords, one transaction. */
    void duplicateSelection();
    /** Empties the clipboard, then removes the selected items and their cords. */
    void deleteSelection();
    /** The selected items and the cords between them into the clipboard. */
    void copySelection();
    /** Copy, then delete in one transaction; the clipboard keeps the copies. */
    void cutSelection();

    /** The ids of the four edit entries every node menu starts with. */
    enum EditMenuItem
    {
        copyItem = 1,
        cutItem,
        duplicateItem,
        deleteItem
    };

    /** Adds "Copy", "Cut", "Duplicate" and "Delete" with the ids above. */
    static void addEditItems (juce::PopupMenu& menu);
    /** Runs the edit entry with that id; false for any other id. */
    bool performEditItem (int itemId);

    /** The colour entries of a node menu: "Copy Colour", "Paste Colour", a
        separator and a palette of label colours, with the ids firstId,
        firstId + 1 and firstId + 2. Copy it into the menu's callback: it keeps
        the palette the menu shows. */
    struct ColourItems
    {
        explicit ColourItems (int firstItemId);

        void addTo (juce::PopupMenu& menu) const;

        int firstId;
        std::shared_ptr<ColourPalette> palette;
    };

    /** Runs a colour entry: "Copy Colour" keeps this item's label colour for
        every node menu of the program; "Paste Colour" and a palette choice
        colour the canvas selection in one undo step (nothing while no colour
        was copied or none was chosen). False for any other id. */
    bool performColourItem (int itemId, const ColourItems& items);

    /** The label colour "Copy Colour" took last, transparent black until then. */
    static juce::Colour getCopiedColour() noexcept { return copiedColour; }

private:
    static inline juce::Colour copiedColour{0x00000000};

    SelectionCanvas* findCanvas() const;
    void removeSelectedItems (SelectionCanvas& canvas);
    void listCanvasSelection (SelectionCanvas* canvas);
};
