/*
 * Resolves a list of found gloves to one record for the callback: short lists are settled
 * directly, longer ones go to the host's chooser window or, failing that, to a list dialog built
 * from describeForChooser.
 */
#include "gloves/NgimuGloveChooser.h"

#include "core/DialogService.h"
#include "core/EngineHost.h"

#include <juce_events/juce_events.h>

namespace NgimuGloveHelpers
{
void chooseGlove (const std::vector<GloveInfo>& gloves, const Device* forDevice, GloveChosen onChosen)
{
    if (gloves.size() <= 1)
    {
        onChosen (gloves.empty() ? GloveInfo() : gloves.front());
        return;
    }

    if (const auto window = EngineHost::get().getGloveChooserWindow())
    {
        window (gloves, forDevice, std::move (onChosen));
        return;
    }

    DialogService::ListChoice choice;
    choice.title = "Scanning for gloves...";

    for (const auto& glove : gloves)
        choice.items.add (describeForChooser (glove));

    const auto index = DialogService::chooseFromList (choice);
    // An index outside the list, such as a negative one, becomes an empty record, so onChosen
    // still runs.
    onChosen (juce::isPositiveAndBelow (index, (int) gloves.size()) ? gloves[(size_t) index] : GloveInfo());
}

juce::String describeForChooser (const GloveInfo& glove)
{
    return glove.name + " - " + glove.serialNumber;
}

} // namespace NgimuGloveHelpers
