#include "ui/IPAddressLabel.h"

bool IPAddressText::isValidIPv4Address (const juce::String& text)
{
    if (!text.containsOnly ("0123456789."))
        return false;

    const auto parts = juce::StringArray::fromTokens (text, ".", {});

    if (parts.size() != 4)
        return false;

    for (const auto& part : parts)
    {
        // Leading zeros are allowed; long digit runs must not wrap into range.
        const auto digits = part.trimCharactersAtStart ("0");

        if (part.isEmpty() || !part.containsOnly ("0123456789") || digits.length() > 3 || digits.getIntValue() >= 256)
            return false;
    }

    return true;
}
