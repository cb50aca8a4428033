#include "core/XmlReader.h"

#include "core/Utf8Text.h"

#include <string_view>

namespace XmlReader
{
namespace
{
bool startsWith (std::string_view text, size_t at, std::string_view prefix)
{
    return text.compare (at, prefix.size(), prefix) == 0;
}

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/** Skips the byte-order mark, white space and the XML declaration. */
bool skipProlog (std::string_view text, size_t& i)
{
    if (startsWith (text, 0, "\xef\xbb\xbf"))
        i = 3;

    while (i < text.size() && isSpace (text[i]))
        ++i;

    if (!startsWith (text, i, "<?xml"))
        return true;

    const auto end = text.find ("?>", i);

    if (end == std::string_view::npos)
        return false;

    i = end + 2;
    return true;
}
} // namespace

bool hasSafeMarkup (const char* utf8, size_t size, const Limits& limits)
{
    const std::string_view text (utf8, size);
    size_t i = 0;

    if (!skipProlog (text, i))
        return false;

    // XmlDocument skips a processing instruction or a declaration anywhere it
    // skips white space; between elements that turns into an endless loop, and
    // a DOCTYPE brings entities. None is refused for where it stands: anywhere
    // after the prolog, even inside a comment, it is refused.
    if (text.find ("<?", i) != std::string_view::npos)
        return false;

    int depth = 0;

    for (i = text.find ('<', i); i != std::string_view::npos; i = text.find ('<', i))
    {
        if (startsWith (text, i, "<!--"))
        {
            const auto end = text.find ("-->", i + 4);

            if (end == std::string_view::npos)
                return false;

            i = end + 3;
            continue;
        }

        if (startsWith (text, i, "<![CDATA["))
        {
            const auto end = text.find ("]]>", i + 9);

            if (depth == 0 || end == std::string_view::npos)
                return false;

            i = end + 3;
            continue;
        }

        if (startsWith (text, i, "<!"))
            return false;

        if (startsWith (text, i, "</"))
        {
            if (--depth < 0)
                return false;

            ++i;
            continue;
        }

        // A start tag: quotes are honoured as the reader honours them in
        // attribute values, so a "/>" inside a value never counts as a close.
        char quote = 0;
        size_t end = i + 1;

        for (; end < text.size(); ++end)
        {
            const char c = text[end];

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>' || c == '<')
                break;
        }

        if (end >= text.size() || text[end] != '>')
            return false;

        if (text[end - 1] != '/' && ++depth > limits.maxDepth)
            return false;

        i = end + 1;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, const Limits& limits)
{
    const auto* utf8 = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();

    if ((juce::int64) size > limits.maxBytes || !hasSafeMarkup (utf8, size, limits))
        return {};

    // Built from the text alone: no input source, so no entity reaches a file.
    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits)
{
    if ((juce::int64) size > limits.maxBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (size >= 3 && std::string_view (bytes, 3) == "\xef\xbb\xbf")
    {
        bytes += 3;
        size -= 3;
    }

    const auto text = Utf8Text::decode (bytes, size);

    if (!text)
        return {};

    return parse (*text, limits);
}

std::unique_ptr<juce::XmlElement> parse (const juce::File& file, const Limits& limits)
{
    juce::MemoryBlock data;

    if (!readBoundedFile (file, limits.maxBytes, data))
        return {};

    return parse (data.getData(), data.getSize(), limits);
}

bool readBoundedFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& destination)
{
    destination.reset();

    if (!file.existsAsFile())
        return false;

    juce::FileInputStream in (file);

    if (!in.openedOk())
        return false;

    in.readIntoMemoryBlock (destination, (ssize_t) maxBytes + 1);
    return (juce::int64) destination.getSize() <= maxBytes;
}
} // namespace XmlReader
