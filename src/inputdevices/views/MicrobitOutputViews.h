#pragma once

#include <juce_data_structures/juce_data_structures.h>

class Device;

namespace juce
{
class Component;
}

/** The micro:bit's feedback-output editor and canvas summary, which its views register. Message thread. */
namespace MicrobitOutputViews
{
void giveEditors (Device& microbit);
juce::Component* makeSummary (Device& microbit, const juce::Identifier& outputId, const juce::ValueTree& outputNode);
} // namespace MicrobitOutputViews
