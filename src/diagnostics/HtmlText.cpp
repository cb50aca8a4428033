/*
 * Turns text and numbers into characters that can stand in a page's HTML or in a chart's value
 * list; scriptNumber checks that a number is finite and leaves the formatting to generalNumber.
 */
#include "diagnostics/HtmlText.h"

#include <cmath>
#include <cstdio>

namespace HtmlText
{

juce::String escape (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + 16);

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        // Each character is read once, so the ampersand of an entity written here is not escaped
        // again.
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case '&':
                result << "&amp;";
                break;
            case '<':
                result << "&lt;";
                break;
            case '>':
                result << "&gt;";
                break;
            case '"':
                result << "&quot;";
                break;
            case '\'':
                result << "&#39;";
                break;
            default:
                result += c;
                break;
        }
    }

    return result;
}

juce::String generalNumber (double value)
{
    // The longest %g result, such as -1.23457e-308, has 13 characters, so it fits with room to
    // spare.
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}

juce::String scriptNumber (double value)
{
    return std::isfinite (value) ? generalNumber (value) : juce::String ("null");
}

} // namespace HtmlText
