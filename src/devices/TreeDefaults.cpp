/*
 * Rebuilds a node's properties in the order of the defaults, using a snapshot of the stored
 * values.
 */
#include "devices/TreeDefaults.h"

void TreeDefaults::applyTo (juce::ValueTree& tree) const
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (!tree.isValid())
        return;

    juce::NamedValueSet snapshot;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        snapshot.set (name, tree.getProperty (name));
    }

    tree.removeAllProperties (nullptr);

    for (const auto& entry : defaults)
    {
        // Presence decides, not content: a stored 0 or empty string is kept over the default.
        const auto* stored = snapshot.getVarPointer (entry.name);
        tree.setProperty (entry.name, stored != nullptr ? *stored : entry.value, nullptr);
    }
}
