#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** A node type with ordered default properties. applyTo leaves exactly the
    default keys on a node: present values kept, missing ones defaulted,
    every other property removed. */
struct TreeDefaults
{
    juce::Identifier type;
    juce::NamedValueSet defaults;

    /** Message thread; writes without undo and tells the node's listeners of each change. */
    void applyTo (juce::ValueTree& tree) const;
};
