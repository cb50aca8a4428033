#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class SettingsInterface;

/** One choice box of the preferences page and the setting it writes. Item
    ids count from 1 in the order of the items. Some settings keep the chosen
    item's index (0 for the first item), one keeps its id. */
struct PreferenceChoice
{
    enum class Stored
    {
        itemIndex,
        itemId
    };

    juce::String label;
    juce::StringArray items;
    juce::Identifier setting;
    Stored stored;

    /** The value the setting takes when the item with this id is chosen. */
    int valueFor (int itemId) const noexcept;

    /** The id of the item a stored value selects; 0 (nothing) for a value no item has. */
    int itemIdFor (int storedValue) const noexcept;

    /** Writes the choice of the item through SettingsInterface::setValue, which tells the settings' listeners. */
    void store (SettingsInterface& settings, int itemId) const;

    /** The id of the item the stored setting selects. */
    int selectedItemId (const SettingsInterface& settings) const;
};

/** The preferences page's choices, in the order of the page. */
namespace PreferenceChoices
{
const std::vector<PreferenceChoice>& all();

const PreferenceChoice& mappingOutputInitialContent();
const PreferenceChoice& routerRegion();
const PreferenceChoice& magnetometer();
} // namespace PreferenceChoices
