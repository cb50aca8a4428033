#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The program's one undo manager, for the user's edits only (the model's
    own bookkeeping never goes through it). Made on first use; any thread may
    ask for it, but it is used on the message thread only. */
juce::UndoManager* getGlobalUndoManager();

/** Deletes the undo manager at shut-down; a later call of getGlobalUndoManager makes a fresh one. */
void deleteGlobalUndoManager();
