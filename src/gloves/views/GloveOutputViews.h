#pragma once

#include <juce_data_structures/juce_data_structures.h>

class Device;

namespace juce
{
class Component;
}

/** The feedback-output editors and the canvas summaries of both glove
    families, which their views register. Message thread. */
namespace GloveOutputViews
{
void giveNgimuGloveEditors (Device& glove);
juce::Component* makeNgimuGloveSummary (Device& glove, const juce::Identifier& outputId,
                                        const juce::ValueTree& outputNode);

void giveXoscGloveEditors (Device& glove);
juce::Component* makeXoscGloveSummary (Device& glove, const juce::Identifier& outputId,
                                       const juce::ValueTree& outputNode);
} // namespace GloveOutputViews
