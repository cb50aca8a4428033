#pragma once

#include <juce_graphics/juce_graphics.h>

/** The stored texts of the LED colour values of device feedback outputs.

    A colour with a parameter (fade time, flash rate, blink time) is a 7-byte
    block: red, green, blue, then the parameter as a little-endian float32.
    A colour gradient is a 14-byte block: red, green, blue of colour 1, the
    same of colour 2, then the range start and end as little-endian float32s.
    Both are stored in juce::MemoryBlock's base-64 form ("7.xxxxxxxxxx").
    Alpha is not stored: decoded colours are always opaque.

    Stateless free functions, safe on any thread. */
namespace DeviceOutputValue
{
juce::var encodeColourWithParameter (juce::Colour colour, float parameter);

/** Colour and parameter of a stored value; opaque black and 0 when the text
    cannot be read or its block is not exactly 7 bytes long. */
void decodeColourWithParameter (const juce::var& value, juce::Colour& colour, float& parameter);

juce::var encodeColourGradient (juce::Colour colour1, juce::Colour colour2, float rangeStart, float rangeEnd);

/** Colours and range of a stored gradient. The block's size is not checked:
    bytes the text does not hold read as 0, so an unreadable value gives two
    opaque blacks and a range of 0 to 0. */
void decodeColourGradient (const juce::var& value, juce::Colour& colour1, juce::Colour& colour2, float& rangeStart,
                           float& rangeEnd);

/** The colour a stored gradient gives a mapped value: the value is clamped
    into the range, the range start gives colour 1 and the range end colour 2.
    An empty range (start equal to end) gives colour 1. */
juce::Colour colourOfGradient (const juce::var& value, float mappedValue);
} // namespace DeviceOutputValue
