#pragma once

#include <juce_graphics/juce_graphics.h>

/** A text a graph draws: what, where and in which colour. Graphs list theirs, so
    that what they show can be read back as the user reads it. */
struct GraphText
{
    juce::String text;
    juce::Rectangle<int> area;
    juce::Colour colour;
};
