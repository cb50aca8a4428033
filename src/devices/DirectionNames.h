#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** Names of the pointing directions 0-5, as the glove views show them. */
inline constexpr std::array<const char*, 6> directionNames{"Forwards", "Backwards", "Left", "Right", "Up", "Down"};

/** The name of a direction, or an empty text for an index outside the list. */
inline juce::String getDirectionName (int direction)
{
    return juce::isPositiveAndBelow (direction, (int) directionNames.size())
               ? juce::String (directionNames[(size_t) direction])
               : juce::String();
}
