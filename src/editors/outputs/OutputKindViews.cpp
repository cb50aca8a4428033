/*
 * Answers what a canvas node or an output row shows of one output node, mostly by looking up its
 * OutputKindView and falling back to a neutral value for an unknown type. For kinds laid out as a
 * device summary, the component comes from the device itself: createFeedbackSummary asks for it
 * and replaceFeedbackSummary swaps it into an owner. Small helpers for flags, colours and tooltips
 * stand beside these.
 */
#include "editors/outputs/OutputKindViews.h"

#include "core/HelpText.h"
#include "devices/Device.h"
#include "devices/DeviceManager.h"
#include "editors/outputs/OutputKindView.h"
#include "model/MappingOutput.h"
#include "outputs/OutputIds.h"

namespace OutputKindViews
{
namespace
{
constexpr float shade = 0.71428573f;

// Truncates: 255 gives 182 (from 182.14) and 7 gives 5.
juce::uint8 scaled (juce::uint8 c)
{
    return (juce::uint8) (int) ((float) c * shade);
}

// Scales the distance to 255 instead: 0 gives 72 (from 72.86), and 255 stays 255.
juce::uint8 scaledTowardsWhite (juce::uint8 c)
{
    return (juce::uint8) (int) (255.0f - (float) (255 - c) * shade);
}
} // namespace

int getIconSlot (const juce::Identifier& type)
{
    const auto* view = OutputKindView::find (type);
    return view != nullptr ? view->iconSlot : -1;
}

juce::String getText (const juce::ValueTree& output)
{
    const auto* view = OutputKindView::find (output.getType());
    return view != nullptr ? view->getText (output) : juce::String();
}

bool hasDeviceSummary (const juce::ValueTree& output)
{
    const auto* view = OutputKindView::find (output.getType());
    return view != nullptr && view->nodeRow.layout == OutputKindView::NodeRow::deviceSummary;
}

std::unique_ptr<juce::Component> createFeedbackSummary (const juce::ValueTree& output)
{
    if (!hasDeviceSummary (output))
        return {};

    // Asking for a summary must not bring the device manager into being; without one there is no
    // summary.
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    const auto identifier = output[OutputIds::OutputIdentifier].toString();

    if (manager == nullptr || identifier.isEmpty() || identifier == "NULL")
        return {};

    const auto device = manager->getDevice ((int) output[OutputIds::DeviceUniqueId]);

    if (device == nullptr)
        return {};

    std::unique_ptr<juce::Component> summary (device->createOutputComponent (juce::Identifier (identifier), output));

    // Neither the summary nor its children take clicks, so these reach the component underneath.
    if (summary != nullptr)
        summary->setInterceptsMouseClicks (false, false);

    return summary;
}

bool replaceFeedbackSummary (juce::Component& owner, std::unique_ptr<juce::Component>& summary,
                             const juce::ValueTree& output)
{
    // The old summary leaves the owner while it still exists; the assignment below deletes it. The
    // caller's pointer keeps ownership, since adding a child does not transfer it.
    if (summary != nullptr)
        owner.removeChildComponent (summary.get());

    summary = createFeedbackSummary (output);

    if (summary != nullptr)
        owner.addAndMakeVisible (*summary);

    return summary != nullptr;
}

bool isInvalidFeedback (const juce::ValueTree& output)
{
    // A missing "Valid" would read as false, so its presence is tested first: a node without it
    // does not count as invalid.
    return output.hasType (OutputIds::DEVICEFEEDBACKOUTPUT) && output.hasProperty (OutputIds::Valid) &&
           !(bool) output[OutputIds::Valid];
}

void toggleMappingOutputFlag (juce::ValueTree mappingOutput, const juce::Identifier& flag)
{
    const bool isOn = (bool) mappingOutput[flag];

    // Testing isOn first means switching off skips the check, and with it the notice the check may
    // show.
    if (isOn || MappingOutput::checkCanBeInitialiser (mappingOutput))
        mappingOutput.setProperty (flag, !isOn, nullptr);
}

juce::Colour darker (juce::Colour c)
{
    return juce::Colour (scaled (c.getRed()), scaled (c.getGreen()), scaled (c.getBlue()), c.getAlpha());
}

juce::Colour lighter (juce::Colour c)
{
    return juce::Colour (scaledTowardsWhite (c.getRed()), scaledTowardsWhite (c.getGreen()),
                         scaledTowardsWhite (c.getBlue()), c.getAlpha());
}
void setHelpTexts (std::initializer_list<HelpedControl> controls)
{
    for (const auto& c : controls)
    {
        const auto text = HelpText::getText (c.helpText);
        c.control.setTooltip (text);
        c.caption.setTooltip (text);
    }
}
} // namespace OutputKindViews
