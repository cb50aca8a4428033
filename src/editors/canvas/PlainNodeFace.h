#pragma once

#include "editors/canvas/SelectableComponent.h"

/** How a canvas node looks until its kind has a face of its own: a rounded
    box in the node's "LabelColour" with its "Name", outlined orange while it
    is in the program-wide selection. */
namespace PlainNodeFace
{
void paint (juce::Graphics&, SelectableComponent& node, const juce::String& fallbackName);

/** "LabelColour" read as eight hexadecimal digits, alpha first. */
juce::Colour getLabelColour (const juce::ValueTree& node);
} // namespace PlainNodeFace
