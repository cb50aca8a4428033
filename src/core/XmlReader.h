#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way the program reads XML it did not just write itself: project,
    arrangement and preset files, settings, texts stored in them. JUCE 7's
    XmlDocument installs a file input source when handed a file (a DOCTYPE's
    entities then read other local files), loops for ever on a processing
    instruction inside an element, reads past its buffer on bytes that are not
    UTF-8 and recurses once per level of nesting. So the text is checked first:
    well-formed UTF-8, no DOCTYPE or other declaration, no processing
    instruction beyond the leading XML declaration, comments and CDATA
    sections closed, nesting bounded; only then is it parsed, from the text
    alone, with no input source. Stateless; any thread. */
namespace XmlReader
{
struct Limits
{
    /** Deepest nesting of elements accepted. */
    int maxDepth = 128;
    /** Largest text or file accepted, in bytes. */
    juce::int64 maxBytes = 64 * 1024 * 1024;
};

/** Whether the markup of the text may be handed to XmlDocument (see above). */
bool hasSafeMarkup (const char* utf8, size_t size, const Limits& limits = {});

/** The document element of the text; null when it is refused or not XML. */
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, const Limits& limits = {});

/** The same for outside bytes, which must be well-formed UTF-8 (a leading
    byte-order mark is allowed). */
std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits = {});

/** The same for a file, read through a stream that stops past the size limit,
    so a device or a pipe in place of the file ends too. */
std::unique_ptr<juce::XmlElement> parse (const juce::File& file, const Limits& limits = {});

/** Bytes of a file, at most maxBytes of them; false when it cannot be opened
    or holds more than that. */
bool readBoundedFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& destination);
} // namespace XmlReader
