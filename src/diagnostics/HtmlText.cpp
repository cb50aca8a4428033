#include "diagnostics/HtmlText.h"

namespace HtmlText
{

juce::String escape (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + 16);

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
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

} // namespace HtmlText
