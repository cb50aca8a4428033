#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <limits>
#include <memory>

/** The one way the program reads XML it did not just write itself: project,
    arrangement, device and preset files, posture files, settings, texts
    stored in them and other programs' files.

    The text is read by expat, a streaming parser, and the tree is built from
    its events under limits on size, nesting, element and attribute counts,
    value lengths, kept text and character references, so a hostile file can
    neither exhaust the stack nor make the work grow faster than the file.
    No DOCTYPE is accepted (so no entity of any kind, nothing read from
    another file); the bytes must be well-formed UTF-8 and every name and
    value becomes text through Utf8Text. A refused file gives an error that
    names it and the line. Stateless; any thread. */
namespace XmlReader
{
struct Limits
{
    /** Largest text or file accepted, in bytes. */
    juce::int64 maxBytes = 64 * 1024 * 1024;
    /** Deepest nesting of elements accepted. */
    int maxDepth = 128;
    /** Most elements in one document. */
    int maxElements = 250000;
    /** Most attributes in one document, and on one element (each is looked
        up among its element's others as it is added). */
    int maxAttributes = 1000000;
    int maxAttributesPerElement = 1024;
    /** Longest single attribute value, in bytes once decoded. */
    juce::int64 maxAttributeBytes = 16 * 1024 * 1024;
    /** Most bytes of names, values and text kept from one document. */
    juce::int64 maxTextBytes = 64 * 1024 * 1024;
    /** Most character references ("&#65;", "&amp;"): every '&' counts. */
    juce::int64 maxReferences = 1000000;
};

/** What a read gives: the tree, or why and where it was refused. */
struct TreeResult
{
    juce::ValueTree tree;
    /** Empty when the read succeeded: "<source>, line <n>: <reason>". */
    juce::String error;
};

/** The document element as a tree, as juce::ValueTree::fromXml builds it:
    attributes become text properties in document order ("base64:" ones a
    block of bytes when the text holds what it claims), text is dropped. */
TreeResult readTree (const juce::File& file, const Limits& limits = {});
TreeResult readTree (const void* data, size_t size, const juce::String& sourceName, const Limits& limits = {});
TreeResult readTree (const juce::String& text, const juce::String& sourceName, const Limits& limits = {});

/** The document element as XML, text kept, for callers that store XML as it
    was (the settings file); null when refused. */
std::unique_ptr<juce::XmlElement> parse (const juce::File& file, const Limits& limits = {},
                                         juce::String* error = nullptr);
std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits = {},
                                         juce::String* error = nullptr);
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, const Limits& limits = {},
                                         juce::String* error = nullptr);

/** An element read by parse as a tree, by the same rules as readTree. */
juce::ValueTree toTree (const juce::XmlElement& element);

/** Decodes JUCE's base-64 form ("count.characters"): false, leaving the
    block empty, when there is no count, the count exceeds maxBytes or more
    bytes than the characters carry, or a character is not of the alphabet.
    juce::MemoryBlock::fromBase64Encoding alone allocates whatever the count
    says. */
bool decodeBase64 (const juce::String& text, juce::MemoryBlock& block,
                   juce::int64 maxBytes = std::numeric_limits<juce::int32>::max());

/** Bytes of a file, at most maxBytes of them; false when it cannot be opened
    or holds more than that. */
bool readBoundedFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& destination);
} // namespace XmlReader
