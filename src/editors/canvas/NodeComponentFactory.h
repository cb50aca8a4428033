#pragma once

#include "editors/canvas/InstrumentComponent.h"
#include "editors/inputs/MappingInputComponent.h"
#include "editors/outputs/MappingOutputComponent.h"

#include <memory>

/** The one place that says which component shows each kind of scene node on
    the canvas. A kind whose own view is not there yet gets the plain node of
    its base class. */
namespace NodeComponentFactory
{
std::unique_ptr<MappingInputComponent> createMappingInputComponent (const juce::ValueTree& node);
std::unique_ptr<MappingOutputComponent> createMappingOutputComponent (const juce::ValueTree& node);
std::unique_ptr<InstrumentComponent> createInstrumentComponent (const juce::ValueTree& node);
} // namespace NodeComponentFactory
