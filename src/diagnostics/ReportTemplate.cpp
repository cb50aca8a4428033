/*
 * Looks up an embedded template by its original file name and puts values into its named places.
 * load gives fill its text; fill moves through it from left to right, copying finished pieces to
 * the result.
 */
#include "diagnostics/ReportTemplate.h"

#include "core/Utf8Text.h"

#include <ZarvinBinaryData.h>

namespace ReportTemplate
{
juce::String load (const juce::String& fileName)
{
    for (int i = 0; i < ZarvinBinaryData::namedResourceListSize; ++i)
    {
        if (fileName != ZarvinBinaryData::originalFilenames[i])
            continue;

        int size = 0;
        // The two resource lists run in parallel, so the index of the file name also finds the
        // resource name.
        const auto* data = ZarvinBinaryData::getNamedResource (ZarvinBinaryData::namedResourceList[i], size);

        const auto text = data != nullptr && size >= 0 ? Utf8Text::decode (data, (size_t) size) : std::nullopt;

        // Text that cannot be decoded ends like an unknown name, with the assertion and an empty
        // result.
        if (!text)
            break;

        return text->endsWith ("\n") ? text->dropLastCharacters (1) : *text;
    }

    jassertfalse; // not embedded: see resources/CMakeLists.txt
    return {};
}

juce::String fill (const juce::String& templateText, const Values& values)
{
    juce::String result;
    result.preallocateBytes (templateText.getNumBytesAsUTF8());
    auto rest = templateText;

    for (;;)
    {
        const int open = rest.indexOf ("{{");
        const int close = open < 0 ? -1 : rest.indexOf (open + 2, "}}");

        // An opening pair without a closing one also ends the loop, and the remaining text is kept
        // as it is.
        if (close < 0)
            break;

        const auto name = rest.substring (open + 2, close);
        const auto found =
            std::find_if (values.begin(), values.end(), [&name] (const auto& v) { return v.first == name; });

        result << rest.substring (0, open)
               << (found != values.end() ? found->second : rest.substring (open, close + 2));
        // Only the template's remainder is searched next; the inserted value is already in result.
        rest = rest.substring (close + 2);
    }

    return result + rest;
}
} // namespace ReportTemplate
