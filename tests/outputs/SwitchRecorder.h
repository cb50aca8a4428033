/*
 * Listens to a value tree and keeps a readable log of scene and arrangement switches, so a test
 * can compare their order.
 */
#pragma once

#include "core/ModelIds.h"

#include <juce_data_structures/juce_data_structures.h>

namespace zarvin::test
{

/** Records every change of a current scene ("scene 2") and of the current
    arrangement ("arrangement 1") under an "ARRANGEMENTMANAGER" node, in order. */
struct SwitchRecorder : juce::ValueTree::Listener
{
    explicit SwitchRecorder (juce::ValueTree arrangementsToWatch)
        : arrangements (std::move (arrangementsToWatch))
    {
        arrangements.addListener (this);
    }

    ~SwitchRecorder() override { arrangements.removeListener (this); }

    // A ValueTree listener also hears changes in child nodes, so a CurrentScene set on an
    // arrangement below the watched node arrives here. The property already holds its new value.
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override
    {
        if (property == ModelIds::CurrentScene)
            changes.add ("scene " + node.getProperty (property).toString());
        else if (property == ModelIds::CurrentArrangement)
            changes.add ("arrangement " + node.getProperty (property).toString());
    }

    // Filters the log without changing it; the order is kept.
    juce::StringArray arrangementChanges() const
    {
        juce::StringArray found;
        for (const auto& change : changes)
            if (change.startsWith ("arrangement "))
                found.add (change);
        return found;
    }

    juce::ValueTree arrangements;
    juce::StringArray changes;
};

} // namespace zarvin::test
