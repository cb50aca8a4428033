#pragma once

#include <juce_data_structures/juce_data_structures.h>

class Device;

namespace juce
{
class Component;
}

/** The phone's feedback-output editors and the summaries the canvas shows, which its views register. Message thread. */
namespace PhoneOutputViews
{
void giveEditors (Device& phone);
juce::Component* makeSummary (Device& phone, const juce::Identifier& outputId, const juce::ValueTree& outputNode);
} // namespace PhoneOutputViews
