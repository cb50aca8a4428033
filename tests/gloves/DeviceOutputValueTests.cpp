/*
 * Checks how DeviceOutputValue turns colours and float values into text and back. The text is a
 * byte count, a point, and characters of six bits each. The tests encode known values, compare the
 * exact text, and read it back through decodeParameter() and decodeGradient(). Others hand those
 * helpers damaged or oversized text and expect fixed fallback values.
 */
#include "gloves/DeviceOutputValue.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour teal (0xff25cdbd);
const juce::Colour pink (0xffea299a);
const juce::Colour opaqueBlack (0xff000000);

struct Parameter
{
    juce::Colour colour;
    float parameter;
};

Parameter decodeParameter (const juce::var& value)
{
    // Starts from values no test expects back, so a decoder that leaves its outputs untouched is
    // noticed.
    Parameter result{juce::Colours::white, -1.0f};
    DeviceOutputValue::decodeColourWithParameter (value, result.colour, result.parameter);
    return result;
}

struct Gradient
{
    juce::Colour colour1, colour2;
    float start, end;
};

Gradient decodeGradient (const juce::var& value)
{
    Gradient result{juce::Colours::white, juce::Colours::white, -1.0f, -1.0f};
    DeviceOutputValue::decodeColourGradient (value, result.colour1, result.colour2, result.start, result.end);
    return result;
}
} // namespace

// The texts are stored in project files: pin them character by character.
TEST (DeviceOutputValue, ColourWithParameterTextIsTheSevenByteBlock)
{
    const auto text = DeviceOutputValue::encodeColourWithParameter (teal, 1.0f).toString();
    // Three colour bytes and a four-byte float make 7 bytes, or 56 bits, which need ten
    // characters.
    EXPECT_EQ (text, "7.kzbu...f+.");

    const auto decoded = decodeParameter (text);
    EXPECT_EQ (decoded.colour, teal);
    EXPECT_EQ (decoded.parameter, 1.0f);
}

TEST (DeviceOutputValue, GradientTextIsTheFourteenByteBlock)
{
    const auto text = DeviceOutputValue::encodeColourGradient (teal, pink, 1.0f, 127.0f).toString();
    // Two colours and two floats: 3 + 3 + 4 + 4 = 14 bytes, or 112 bits, in 19 characters.
    EXPECT_EQ (text, "14.kzbupmhl...f+...9KD");

    const auto decoded = decodeGradient (text);
    EXPECT_EQ (decoded.colour1, teal);
    EXPECT_EQ (decoded.colour2, pink);
    EXPECT_EQ (decoded.start, 1.0f);
    EXPECT_EQ (decoded.end, 127.0f);
}

TEST (DeviceOutputValue, AlphaIsNotStoredAndRangesMayRunDownwards)
{
    const auto halfRed = juce::Colour (0x80ff1020);

    const auto parameter = decodeParameter (DeviceOutputValue::encodeColourWithParameter (halfRed, -2.5f));
    // Only red, green and blue are kept, so a colour stored at alpha 0x80 comes back fully opaque.
    EXPECT_EQ (parameter.colour, halfRed.withAlpha ((juce::uint8) 255));
    EXPECT_EQ (parameter.parameter, -2.5f);

    const auto gradient = decodeGradient (DeviceOutputValue::encodeColourGradient (halfRed, teal, 127.0f, 1.0f));
    EXPECT_EQ (gradient.colour1, halfRed.withAlpha ((juce::uint8) 255));
    EXPECT_EQ (gradient.start, 127.0f);
    EXPECT_EQ (gradient.end, 1.0f);
}

TEST (DeviceOutputValue, UnreadableColourWithParameterGivesOpaqueBlackAndZero)
{
    // A gradient is refused here although it starts with a readable colour: the declared size must
    // be exactly 7.
    const juce::var cases[] = {
        "",
        "no point here",
        "8.kzbu...f+..",          // a block of the wrong size
        "14.kzbupmhl...f+...9KD", // a gradient
        "-7.kzbu...f+.",          // a negative size
        juce::var (42),
    };

    for (const auto& value : cases)
    {
        SCOPED_TRACE (value.toString());
        const auto decoded = decodeParameter (value);
        EXPECT_EQ (decoded.colour, opaqueBlack);
        EXPECT_EQ (decoded.parameter, 0.0f);
    }
}

TEST (DeviceOutputValue, UnreadableGradientGivesTwoOpaqueBlacksAndAZeroRange)
{
    for (const juce::var& value : {juce::var (""), juce::var ("no point"), juce::var ("-14.kzbu"), juce::var (7)})
    {
        SCOPED_TRACE (value.toString());
        const auto decoded = decodeGradient (value);
        EXPECT_EQ (decoded.colour1, opaqueBlack);
        EXPECT_EQ (decoded.colour2, opaqueBlack);
        EXPECT_EQ (decoded.start, 0.0f);
        EXPECT_EQ (decoded.end, 0.0f);
    }
}

TEST (DeviceOutputValue, GradientCutShortDecodesTheBytesItCovers)
{
    // Eight characters hold 48 bits: the two colours; the range reads as 0.
    const auto decoded = decodeGradient ("14.kzbupmhl");
    EXPECT_EQ (decoded.colour1, teal);
    EXPECT_EQ (decoded.colour2, pink);
    EXPECT_EQ (decoded.start, 0.0f);
    EXPECT_EQ (decoded.end, 0.0f);
}

// The size written before the point is outside input: a stored text must not
// make the decoder allocate what it says, however large.
TEST (DeviceOutputValue, HugeDeclaredSizeIsBoundedBeforeAllocating)
{
    // The same 19 characters as in the gradient test above, so only the declared size differs.
    const juce::String body = juce::String ("kzbupmhl...f+...9KD");

    // The first size fits a signed 32-bit integer, the second does not, and the third is too large
    // even for 64 bits.
    for (const juce::String size : {"2000000000", "4294967295", "99999999999999999999999999"})
    {
        SCOPED_TRACE (size);
        // The gradient decoder accepts a size above 14 and still reads the bytes that are there,
        // whereas the parameter decoder below falls back to black and 0.
        const auto gradient = decodeGradient (size + "." + body);
        EXPECT_EQ (gradient.colour1, teal);
        EXPECT_EQ (gradient.colour2, pink);
        EXPECT_EQ (gradient.start, 1.0f);
        EXPECT_EQ (gradient.end, 127.0f);

        const auto parameter = decodeParameter (size + ".kzbu...f+.");
        EXPECT_EQ (parameter.colour, opaqueBlack);
        EXPECT_EQ (parameter.parameter, 0.0f);
    }
}

TEST (DeviceOutputValue, CharactersOutsideTheAlphabetAreSkipped)
{
    // Without the space, the line break and the asterisk, the ten characters of the first test
    // remain. Skipped characters must not use up any bits, or all later bytes would shift.
    const auto decoded = decodeParameter ("7.kz bu\n..*.f+.");
    EXPECT_EQ (decoded.colour, teal);
    EXPECT_EQ (decoded.parameter, 1.0f);
}
