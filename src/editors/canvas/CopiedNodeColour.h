#pragma once

#include <juce_graphics/juce_graphics.h>

/** The label colour that "Copy Colour" of a canvas node took, transparent
    black until then; "Paste Colour" does nothing while it is. Message thread. */
inline juce::Colour copiedNodeColour{0x00000000};
