#pragma once

#include "editors/canvas/SelectableComponent.h"

/** The program-wide selection (canvas items, in the order they were selected)
    and clipboard (deep copies of project nodes that belong to no tree).

    Copying takes the selected mapping inputs, mapping outputs and instruments
    with the patch cords between them; pasting adds fresh copies with new ids
    to the current scene as one undoable "Paste" transaction.

    Message thread only. */
namespace Clipboard
{
using SelectionEntry = juce::Component::SafePointer<SelectableComponent>;

bool isSelected (const SelectableComponent* component);
/** Appends the component unless it is already selected. */
void addToSelection (SelectableComponent* component);
void selectOnly (SelectableComponent* component);
void deselect (const SelectableComponent* component);
void clearSelection();
void clearClipboard();
void clearSelectionAndClipboard();

/** Entries whose component has gone read as null until the selection changes. */
const juce::Array<SelectionEntry>& getSelection();
const juce::Array<juce::ValueTree>& getClipboard();

/** Replaces the clipboard by copies of the selected nodes, followed by the
    patch cords that join copied mapping inputs to copied mapping outputs. */
void copySelection();

/** Puts one deep copy of the node (a scene, for example) in the clipboard. */
void copyTree (const juce::ValueTree& node);

/** Adds copies of the clipboard's nodes, with fresh ids and their cords
    rewired, to the current scene of the current arrangement (scenes to that
    arrangement), all in one transaction "Paste" on the undo manager. Without
    a current scene nothing but scenes is pasted. The clipboard stays as it is. */
void paste (juce::UndoManager* undoManager);

/** paste on the program's one undo manager. */
void paste();

/** Appends a copy of a mapping input, mapping output, instrument or cord to
    the scene's list of its kind; mapping inputs and outputs get a new id when
    asked. Other node types are ignored. */
void pasteInto (const juce::ValueTree& scene, const juce::ValueTree& node, bool freshUniqueId,
                juce::UndoManager* undoManager);

/** Hands the cut to the first selected item. */
void cutSelection();

//==============================================================================
// Steps of copySelection, for the canvas.

/** Appends to the clipboard the cords of the copied scene between the copied
    mapping inputs and outputs, on ports 0 and 1. */
void copyConnections();

/** A deep copy of the copied scene's matching cord, or an invalid tree. */
juce::ValueTree findConnection (juce::int64 inputId, juce::int64 outputId, int port);
} // namespace Clipboard
