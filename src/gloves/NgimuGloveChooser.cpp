#include "gloves/NgimuGloveChooser.h"

#include "core/DialogService.h"

namespace NgimuGloveHelpers
{

GloveInfo chooseGlove (const std::vector<GloveInfo>& gloves)
{
    if (gloves.empty())
        return {};

    if (gloves.size() == 1)
        return gloves.front();

    DialogService::ListChoice choice;
    choice.title = "Scanning for gloves...";

    for (const auto& glove : gloves)
        choice.items.add (describeForChooser (glove));

    const auto index = DialogService::chooseFromList (choice);
    return juce::isPositiveAndBelow (index, (int) gloves.size()) ? gloves[(size_t) index] : GloveInfo();
}

juce::String describeForChooser (const GloveInfo& glove)
{
    return glove.name + " - " + glove.serialNumber;
}

} // namespace NgimuGloveHelpers
