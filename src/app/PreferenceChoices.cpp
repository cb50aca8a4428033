/*
 * Translates between the item ids of a choice box, which start at 1, and the numbers kept in the
 * settings, and holds the table of choices. Storing goes through valueFor and reading back through
 * itemIdFor, so the two must stay inverse for both kinds of Stored.
 */
#include "app/PreferenceChoices.h"

#include "core/SettingsInterface.h"

int PreferenceChoice::valueFor (int itemId) const noexcept
{
    return stored == Stored::itemId ? itemId : itemId - 1;
}

int PreferenceChoice::itemIdFor (int storedValue) const noexcept
{
    const auto itemId = stored == Stored::itemId ? storedValue : storedValue + 1;
    // With three items a stored index of 2 selects id 3; an index of 3 would give id 4 and is
    // answered with 0, as is a negative index.
    return itemId >= 1 && itemId <= items.size() ? itemId : 0;
}

void PreferenceChoice::store (SettingsInterface& settings, int itemId) const
{
    settings.setValue (setting, valueFor (itemId));
}

int PreferenceChoice::selectedItemId (const SettingsInterface& settings) const
{
    return itemIdFor (settings.getValue (setting));
}

namespace PreferenceChoices
{
const std::vector<PreferenceChoice>& all()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // The accessors below pick rows by position: moving a row means changing their indices too.
    static const std::vector<PreferenceChoice> choices{{"Mapping output initial content",
                                                        {"Empty", "MIDI Message", "OSC Message"},
                                                        SettingsIds::MappingOutputInitialContent,
                                                        PreferenceChoice::Stored::itemIndex},
                                                       {"Router region for glove setup",
                                                        {"USA", "Europe", "Japan"},
                                                        SettingsIds::NgimuGloveRouterRegion,
                                                        PreferenceChoice::Stored::itemId},
                                                       {"Enable magnetometer during glove setup",
                                                        {"Disable", "Enable"},
                                                        SettingsIds::NgimuGloveEnableMagnetometer,
                                                        PreferenceChoice::Stored::itemIndex}};
    return choices;
}

const PreferenceChoice& mappingOutputInitialContent()
{
    return all()[0];
}

const PreferenceChoice& routerRegion()
{
    return all()[1];
}

const PreferenceChoice& magnetometer()
{
    return all()[2];
}
} // namespace PreferenceChoices
