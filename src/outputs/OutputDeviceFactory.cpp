/*
 * Finds the kind for a node's type and calls that kind's maker.
 */
#include "outputs/OutputDeviceFactory.h"

#include "outputs/OutputKind.h"

std::shared_ptr<OutputDevice> createOutputDevice (const juce::ValueTree& node)
{
    const auto* kind = OutputKind::find (node.getType());
    return kind != nullptr ? kind->create (node) : nullptr;
}
