/*
 * Writes a tree property only when the new value differs in meaning from the stored one, so a text
 * equals the number it spells. The setter asks the comparison first, which matches like types
 * directly, a text with a number through the parsing helpers, and two numbers as integers or
 * doubles. Nothing is kept between calls.
 */
#include "core/TreeValues.h"

#include <optional>

namespace TreeValues
{
namespace
{
bool isNumber (const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
}

/** The text as a decimal number, when the whole of it is one. */
std::optional<double> numberIn (const juce::String& text)
{
    const auto trimmed = text.trim();

    // The character filter keeps out words such as "nan" and "inf", which the reader would accept.
    if (trimmed.isEmpty() || trimmed != text || !trimmed.containsOnly ("0123456789+-.eE"))
        return std::nullopt;

    auto characters = trimmed.getCharPointer();
    const auto number = juce::CharacterFunctions::readDoubleValue (characters);

    // Characters left over mean only a prefix was read, as with "1-2".
    if (!characters.isEmpty())
        return std::nullopt;

    return number;
}

/** The text as a whole number, when it is written as one. */
std::optional<juce::int64> integerIn (const juce::String& text)
{
    const auto digits = text.startsWithChar ('-') || text.startsWithChar ('+') ? text.substring (1) : text;

    // Eighteen digits always fit in 64 bits; longer texts are left to the comparison as doubles.
    if (digits.isEmpty() || digits.length() > 18 || !digits.containsOnly ("0123456789"))
        return std::nullopt;

    return text.getLargeIntValue();
}

bool textDenotesNumber (const juce::String& text, const juce::var& number)
{
    if (text == number.toString())
        return true;

    // Whole numbers are compared exactly: as doubles, "9007199254740993" would equal
    // 9007199254740992.
    if (number.isInt() || number.isInt64() || number.isBool())
        if (const auto integer = integerIn (text))
            return *integer == (juce::int64) number;

    if (const auto parsed = numberIn (text))
        return *parsed == (double) number;

    return false;
}
} // namespace

bool areSame (const juce::var& a, const juce::var& b)
{
    if (a.hasSameTypeAs (b))
        return a.equalsWithSameType (b);

    if (a.isString() && isNumber (b))
        return textDenotesNumber (a.toString(), b);

    if (b.isString() && isNumber (a))
        return textDenotesNumber (b.toString(), a);

    if (isNumber (a) && isNumber (b))
    {
        if ((a.isInt() || a.isInt64() || a.isBool()) && (b.isInt() || b.isInt64() || b.isBool()))
            return (juce::int64) a == (juce::int64) b;

        return (double) a == (double) b;
    }

    return false;
}

bool set (juce::ValueTree node, const juce::Identifier& name, const juce::var& value, juce::UndoManager* undoManager)
{
    if (!node.isValid())
        return false;

    // The stored type stays: setting 5 over "5" keeps the text and returns false.
    if (const auto* existing = node.getPropertyPointer (name); existing != nullptr && areSame (*existing, value))
        return false;

    node.setProperty (name, value, undoManager);
    return true;
}
} // namespace TreeValues
