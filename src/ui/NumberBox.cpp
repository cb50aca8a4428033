/*
 * Reads typed text and writes the number to the bound value when it is in range. Both textEntered
 * methods end in showValue, so refused or oddly written input is replaced by the formatted current
 * value.
 */
#include "ui/NumberBox.h"

void IntegerNumberBox::textEntered (const juce::String& entered)
{
    auto text = entered;

    // Stops at one character, so "007" becomes "7" and "0" survives.
    while (text.length() >= 2 && text[0] == '0')
        text = text.substring (1);

    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    const auto valid = digits.isNotEmpty() && digits.containsOnly ("0123456789");

    if (valid)
    {
        // Out-of-int-range digits are read as 64-bit so they are refused, not wrapped.
        const auto n = text.getLargeIntValue();

        if (n < minimum || n > maximum)
            showMessage (getRangeMessage());
        else
            value = (int) n;
    }

    showValue();
}

juce::String IntegerNumberBox::formatValue() const
{
    return juce::String ((int) value.getValue());
}

void FloatNumberBox::setValue (float newValue)
{
    value = (double) newValue;
}

void FloatNumberBox::textEntered (const juce::String& entered)
{
    auto text = entered.trimStart();

    while (text.startsWithChar ('+'))
        text = text.substring (1).trimStart();

    // An empty entry leaves the value alone, whereas "abc" reads as 0 and still has to pass the
    // range check.
    if (entered.isNotEmpty())
    {
        const auto x = (float) text.retainCharacters ("0123456789.,-").getDoubleValue();

        if (minimum <= x && x <= maximum)
            value = (double) x;
        else
            showMessage (getRangeMessage());
    }

    showValue();
}

juce::String FloatNumberBox::formatValue() const
{
    return juce::String ((double) (float) (double) value.getValue(), decimalPlaces);
}
