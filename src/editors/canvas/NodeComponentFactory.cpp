/*
 * Builds a new view for a scene node and hands the caller sole ownership of it; an instrument's
 * view selects itself while being built, replacing the earlier selection.
 */
#include "editors/canvas/NodeComponentFactory.h"

namespace NodeComponentFactory
{
std::unique_ptr<MappingInputComponent> createMappingInputComponent (const juce::ValueTree& node)
{
    return std::make_unique<MappingInputComponent> (node);
}

std::unique_ptr<MappingOutputComponent> createMappingOutputComponent (const juce::ValueTree& node)
{
    return std::make_unique<MappingOutputComponent> (node);
}

std::unique_ptr<InstrumentComponent> createInstrumentComponent (const juce::ValueTree& node)
{
    return std::make_unique<InstrumentComponent> (node);
}
} // namespace NodeComponentFactory
