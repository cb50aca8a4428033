#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Property values compared as the project file stores them. A file gives
    every attribute back as text ("0", "1", "0.5"), while the program writes
    numbers and bools; juce::ValueTree counts a number written over the same
    number read as text as a change, which marks an untouched project unsaved.
    Message thread, like the trees. */
namespace TreeValues
{
/** True when the two values are the same: equal and of the same type, or a
    text and a number or bool that denote the same number. */
bool areSame (const juce::var& a, const juce::var& b);

/** Writes the property unless the node already holds the same value
    (areSame); listeners hear of a real change only. Returns whether it wrote. */
bool set (juce::ValueTree node, const juce::Identifier& name, const juce::var& value, juce::UndoManager* undoManager);
} // namespace TreeValues
