#include "gloves/DeviceOutputValue.h"

#include <cstring>

namespace
{
constexpr size_t colourWithParameterSize = 7;
constexpr size_t colourGradientSize = 14;

void writeColour (juce::uint8* dest, juce::Colour colour)
{
    dest[0] = colour.getRed();
    dest[1] = colour.getGreen();
    dest[2] = colour.getBlue();
}

juce::Colour readColour (const juce::uint8* src)
{
    return juce::Colour (src[0], src[1], src[2]);
}

void writeFloat (juce::uint8* dest, float value)
{
    juce::uint32 bits;
    std::memcpy (&bits, &value, sizeof (bits));
    for (int i = 0; i < 4; ++i)
        dest[i] = (juce::uint8) (bits >> (8 * i));
}

float readFloat (const juce::uint8* src)
{
    const auto bits = juce::ByteOrder::littleEndianInt (src);
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

juce::var toBase64Var (const juce::uint8* bytes, size_t size)
{
    return juce::MemoryBlock (bytes, size).toBase64Encoding();
}

/** The block size a stored text declares before its ".", read as an integer
    the way juce::MemoryBlock does (leading spaces, a sign, then digits), but
    saturating instead of overflowing. */
juce::int64 readDeclaredSize (juce::String::CharPointerType text)
{
    constexpr juce::int64 saturation = (juce::int64) 1 << 40;

    text.incrementToEndOfWhitespace();
    bool negative = false;

    if (*text == '-' || *text == '+')
        negative = (text.getAndAdvance() == '-');

    juce::int64 size = 0;

    for (auto c = *text; c >= '0' && c <= '9'; c = *++text)
        size = juce::jmin (saturation, size * 10 + (c - '0'));

    return negative ? -size : size;
}

/** Decodes a stored base-64 text into bytes, of which there are room for
    maxBytes. The size written in the text is only believed up to maxBytes, so
    a stored text can never make us allocate more than a value needs; bytes
    beyond the declared size (or past the characters present) read as 0.
    Returns false when the text has no "."; declaredSize is the size written. */
bool decodeBounded (const juce::var& value, juce::uint8* dest, size_t maxBytes, juce::int64& declaredSize)
{
    std::memset (dest, 0, maxBytes);
    declaredSize = 0;

    const auto text = value.toString();
    const auto dot = text.indexOfChar ('.');

    if (dot < 0)
        return false;

    declaredSize = readDeclaredSize (text.getCharPointer());
    const auto bytesKept = (size_t) juce::jlimit ((juce::int64) 0, (juce::int64) maxBytes, declaredSize);

    juce::MemoryBlock block;

    if (!block.fromBase64Encoding (juce::String ((int) bytesKept) + text.substring (dot)))
        return false;

    // A value declaring 0 bytes decodes to an empty block with no data at all.
    if (const auto bytesCopied = juce::jmin (bytesKept, block.getSize()); bytesCopied > 0)
        std::memcpy (dest, block.getData(), bytesCopied);

    return true;
}
} // namespace

namespace DeviceOutputValue
{
juce::var encodeColourWithParameter (juce::Colour colour, float parameter)
{
    juce::uint8 bytes[colourWithParameterSize];
    writeColour (bytes, colour);
    writeFloat (bytes + 3, parameter);
    return toBase64Var (bytes, sizeof (bytes));
}

void decodeColourWithParameter (const juce::var& value, juce::Colour& colour, float& parameter)
{
    juce::uint8 bytes[colourWithParameterSize];
    juce::int64 declaredSize;

    if (!decodeBounded (value, bytes, sizeof (bytes), declaredSize) || declaredSize != (juce::int64) sizeof (bytes))
    {
        colour = juce::Colour (0xff000000);
        parameter = 0.0f;
        return;
    }

    colour = readColour (bytes);
    parameter = readFloat (bytes + 3);
}

juce::var encodeColourGradient (juce::Colour colour1, juce::Colour colour2, float rangeStart, float rangeEnd)
{
    juce::uint8 bytes[colourGradientSize];
    writeColour (bytes, colour1);
    writeColour (bytes + 3, colour2);
    writeFloat (bytes + 6, rangeStart);
    writeFloat (bytes + 10, rangeEnd);
    return toBase64Var (bytes, sizeof (bytes));
}

void decodeColourGradient (const juce::var& value, juce::Colour& colour1, juce::Colour& colour2, float& rangeStart,
                           float& rangeEnd)
{
    juce::uint8 bytes[colourGradientSize];
    juce::int64 declaredSize;
    decodeBounded (value, bytes, sizeof (bytes), declaredSize);

    colour1 = readColour (bytes);
    colour2 = readColour (bytes + 3);
    rangeStart = readFloat (bytes + 6);
    rangeEnd = readFloat (bytes + 10);
}

juce::Colour colourOfGradient (const juce::var& value, float mappedValue)
{
    juce::Colour colour1, colour2;
    float rangeStart = 0.0f, rangeEnd = 0.0f;
    decodeColourGradient (value, colour1, colour2, rangeStart, rangeEnd);

    const float clamped =
        juce::jlimit (juce::jmin (rangeStart, rangeEnd), juce::jmax (rangeStart, rangeEnd), mappedValue);
    const float t = rangeStart == rangeEnd ? 1.0f : (clamped - rangeEnd) / (rangeStart - rangeEnd);
    return colour2.interpolatedWith (colour1, t);
}
} // namespace DeviceOutputValue
