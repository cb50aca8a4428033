/*
 * Turns XML bytes into a juce::ValueTree or juce::XmlElement objects, with one Builder per
 * document. readTree and parse pass bytes to feed, which checks sizes and hands them to expat;
 * expat calls back into start, end and characterData, which grow the result while the document is
 * still being read. The first refusal is kept as the error and stops the parser, and later pieces
 * are turned away. finish must follow the last piece, since only then can expat report a document
 * cut short. Separate helpers convert a finished XmlElement, decode base-64 text and read bounded
 * files.
 */
#include "core/XmlReader.h"

#include "core/Utf8Text.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace XmlReader
{
namespace
{
const juce::String base64Prefix{"base64:"};

/** Receives what the parser reads: either a tree or XML elements is built. */
class Builder
{
public:
    // The encoding given to expat overrides the one a document declares, so the bytes are read as
    // UTF-8 whatever the XML declaration says.
    Builder (const Limits& l, bool buildXml)
        : limits (l)
        , xml (buildXml)
        , parser (XML_ParserCreate ("UTF-8"))
    {
        if (parser == nullptr)
            return;

        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetCharacterDataHandler (parser, characterData);
        XML_SetStartDoctypeDeclHandler (parser, startDoctype);
        XML_SetEntityDeclHandler (parser, entityDeclaration);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    ~Builder()
    {
        if (parser != nullptr)
            XML_ParserFree (parser);
    }

    /** Feeds the next piece of the document; false once it is refused. */
    bool feed (const char* data, size_t size, bool isFinal)
    {
        if (parser == nullptr)
            return refuse ("the reader could not be made");

        if (!error.isEmpty())
            return false;

        // Counted before parsing, so the piece that crosses a limit never reaches expat.
        bytesRead += (juce::int64) size;

        if (bytesRead > limits.maxBytes)
            return refuse ("larger than " + juce::String (limits.maxBytes) + " bytes");

        // Every reference starts with '&': counting them bounds the work of
        // decoding references, whichever reader would do it.
        for (size_t i = 0; i < size; ++i)
            references += data[i] == '&' ? 1 : 0;

        if (references > limits.maxReferences)
            return refuse ("more than " + juce::String (limits.maxReferences) + " character references");

        // A final piece of zero bytes still needs one pass, because XML_Parse has to be told that
        // the document ended; an empty piece that is not final makes no call. XML_Parse takes its
        // length as an int, hence the steps of at most 1 << 30 bytes: 2.5 times that takes three
        // calls, and only the third can be marked last.
        for (size_t done = 0; done < size || (isFinal && done == size);)
        {
            const auto piece = (int) juce::jmin (size - done, (size_t) (1 << 30));
            const bool last = isFinal && done + (size_t) piece == size;

            if (XML_Parse (parser, data + done, piece, last ? 1 : 0) != XML_STATUS_OK)
            {
                // A callback that refused has already recorded its reason; expat would only say
                // that parsing was aborted.
                if (error.isEmpty())
                    setError (XML_ErrorString (XML_GetErrorCode (parser)));

                return false;
            }

            done += (size_t) piece;

            if (last)
            {
                finished = true;
                break;
            }
        }

        return true;
    }

    /** Ends the document (unless the last piece fed said it was the last). */
    bool finish()
    {
        // readFile never marks a piece as final, so the empty closing piece is sent from here.
        // readBytes does mark it, and expat would answer a second one with an error.
        if (!finished && !feed (nullptr, 0, true))
            return false;

        return error.isEmpty() && (xml ? rootElement != nullptr : root.isValid());
    }

    juce::String error;
    juce::ValueTree root;
    std::unique_ptr<juce::XmlElement> rootElement;

private:
    // Keeps the first reason and aborts the parser for good. expat may still deliver a few
    // callbacks after the stop, so the handlers cannot count on silence.
    bool refuse (const juce::String& reason)
    {
        if (error.isEmpty())
            setError (reason);

        if (parser != nullptr)
            XML_StopParser (parser, XML_FALSE);

        return false;
    }

    void setError (const juce::String& reason)
    {
        const auto line = parser != nullptr ? (juce::int64) XML_GetCurrentLineNumber (parser) : 0;
        error = "line " + juce::String (line) + ": " + reason;
    }

    /** Counts bytes of names, values and text against the text limit. */
    bool count (size_t size)
    {
        // Adds before it compares: a total equal to the limit passes, one byte more is refused.
        textBytes += (juce::int64) size;

        if (textBytes <= limits.maxTextBytes)
            return true;

        refuse ("more than " + juce::String (limits.maxTextBytes) + " bytes of text");
        return false;
    }

    /** Text of the parser's bytes, counted against the text limit. */
    std::optional<juce::String> keep (const char* utf8, size_t size)
    {
        if (!count (size))
            return std::nullopt;

        return decode (utf8, size);
    }

    /** Like keep, but equal short texts share one string: a show repeats
        the same names and values thousands of times. */
    std::optional<juce::String> keepShared (const char* utf8, size_t size)
    {
        if (size > maxSharedTextBytes)
            return keep (utf8, size);

        // A shared text counts in full each time it occurs, so the limit does not depend on what
        // the table holds.
        if (!count (size))
            return std::nullopt;

        if (const auto found = sharedTexts.find (std::string_view (utf8, size)); found != sharedTexts.end())
            return found->second;

        // The parser's bytes last only for the callback, so they cannot serve as a key. Copies of
        // a juce::String share one buffer and entries are never erased, so the view stays valid as
        // long as the table. Once the table is full, new texts are still decoded, just not
        // remembered.
        auto text = decode (utf8, size);

        // The key views the kept string's own bytes.
        if (text && text->getNumBytesAsUTF8() == size && sharedTexts.size() < maxSharedTexts)
            sharedTexts.emplace (std::string_view (text->toRawUTF8(), size), *text);

        return text;
    }

    std::optional<juce::String> decode (const char* utf8, size_t size)
    {
        auto text = Utf8Text::decode (utf8, size);

        if (!text)
            refuse ("text that is not UTF-8");

        return text;
    }

    // Runs at each start and end tag, because expat may hand over one run of text in several
    // pieces. When an element p holds "one", an element b and then "two", "one" is added as b
    // starts, before b itself, and "two" as p ends, which keeps the order.
    void flushText()
    {
        if (!xml || pendingText.empty() || elements.empty())
        {
            pendingText.clear();
            return;
        }

        // As juce::XmlDocument does, text of white space alone is not kept.
        const bool blank = std::all_of (pendingText.begin(), pendingText.end(),
                                        [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });

        if (!blank)
            if (const auto text = decode (pendingText.data(), pendingText.size()))
                elements.back()->addTextElement (*text);

        pendingText.clear();
    }

    void start (const XML_Char* name, const XML_Char** attributes)
    {
        flushText();

        // Counts the element before the test: with maxDepth 128 the 128th level is accepted and
        // the 129th refused.
        if (++depth > limits.maxDepth)
            return (void) refuse ("nested deeper than " + juce::String (limits.maxDepth) + " elements");

        if (++elementCount > limits.maxElements)
            return (void) refuse ("more than " + juce::String (limits.maxElements) + " elements");

        const auto type = keepShared (name, std::strlen (name));

        if (!type)
            return;

        // expat gives names and values in turn, ended by a null: attribute i has its name at 2 * i
        // and its value at 2 * i + 1.
        int count = 0;

        while (attributes[2 * count] != nullptr)
            ++count;

        attributeCount += count;

        if (count > limits.maxAttributesPerElement || attributeCount > limits.maxAttributes)
            return (void) refuse ("too many attributes");

        // Owned here until every attribute is in, so an early return frees the unfinished element
        // and attaches nothing.
        std::unique_ptr<juce::XmlElement> element;
        juce::ValueTree node;

        if (xml)
            element = std::make_unique<juce::XmlElement> (*type);
        else
            node = juce::ValueTree (*type);

        for (int i = 0; i < count; ++i)
        {
            const auto* value = attributes[2 * i + 1];
            const auto valueSize = std::strlen (value);

            if ((juce::int64) valueSize > limits.maxAttributeBytes)
                return (void) refuse ("an attribute longer than " + juce::String (limits.maxAttributeBytes) + " bytes");

            const auto attributeName = keepShared (attributes[2 * i], std::strlen (attributes[2 * i]));
            const auto attributeValue = attributeName ? keepShared (value, valueSize) : std::nullopt;

            if (!attributeValue)
                return;

            if (xml)
                element->setAttribute (*attributeName, *attributeValue);
            else
                setTreeProperty (node, *attributeName, *attributeValue);
        }

        // The parent, or rootElement for the first element, takes ownership; the elements stack
        // keeps plain pointers only.
        if (xml)
        {
            auto* raw = element.release();

            if (elements.empty())
                rootElement.reset (raw);
            else
                elements.back()->addChildElement (raw);

            elements.push_back (raw);
        }
        else
        {
            // A ValueTree is a handle to a shared node, so children appended later through the
            // stack also appear under root.
            if (nodes.empty())
                root = node;
            else
                nodes.back().appendChild (node, nullptr);

            nodes.push_back (node);
        }
    }

    // expat can still report the end of an element that start refused and never pushed, so the
    // stacks are tested before popping. The pop may then take the parent instead, but the result
    // is discarded after a refusal.
    void end()
    {
        flushText();
        --depth;

        if (xml && !elements.empty())
            elements.pop_back();
        else if (!xml && !nodes.empty())
            nodes.pop_back();
    }

    static void XMLCALL startElement (void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<Builder*> (self)->start (name, attributes);
    }

    static void XMLCALL endElement (void* self, const XML_Char*) { static_cast<Builder*> (self)->end(); }

    // Text is counted in tree mode too, although only XML mode keeps it, so the text limit means
    // the same in both.
    static void XMLCALL characterData (void* selfPointer, const XML_Char* text, int length)
    {
        auto* self = static_cast<Builder*> (selfPointer);

        if (self->error.isEmpty() && self->count ((size_t) length) && self->xml)
            self->pendingText.append (text, (size_t) length);
    }

    static void XMLCALL startDoctype (void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<Builder*> (self)->refuse ("a DOCTYPE declaration is not accepted");
    }

    static void XMLCALL entityDeclaration (void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                           const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<Builder*> (self)->refuse ("an entity declaration is not accepted");
    }

    const Limits limits;
    const bool xml;
    XML_Parser parser;

    // The path from the document element to the one now open, innermost last; the xml flag decides
    // which of the two stacks is used.
    std::vector<juce::ValueTree> nodes;
    std::vector<juce::XmlElement*> elements;
    std::string pendingText;

    static constexpr size_t maxSharedTextBytes = 64;
    static constexpr size_t maxSharedTexts = 4096;
    std::unordered_map<std::string_view, juce::String> sharedTexts;

    bool finished = false;
    int depth = 0;
    int elementCount = 0;
    juce::int64 attributeCount = 0;
    juce::int64 bytesRead = 0;
    juce::int64 textBytes = 0;
    juce::int64 references = 0;

public:
    // Shared with toTree, so both ways to a tree give the same properties. A name base64:state
    // whose value decodes becomes the property state holding bytes; when it does not decode, the
    // full name and the text are kept.
    static void setTreeProperty (juce::ValueTree& node, const juce::String& name, const juce::String& value)
    {
        if (name.startsWith (base64Prefix))
        {
            juce::MemoryBlock block;

            // An empty block has no data, and JUCE compares two such blocks with
            // memcmp on null pointers: it stays the text it was, which writes back
            // the same.
            if (decodeBase64 (value, block) && block.getSize() > 0)
            {
                node.setProperty (name.substring (base64Prefix.length()), juce::var (std::move (block)), nullptr);
                return;
            }
        }

        node.setProperty (name, value, nullptr);
    }
};

juce::String describe (const juce::String& sourceName, const juce::String& error)
{
    return sourceName.isEmpty() ? error : sourceName + ", " + error;
}

/** Feeds a file to the builder piece by piece; the error names the file. */
bool readFile (Builder& builder, const juce::File& file, const Limits& limits)
{
    if (!file.existsAsFile())
    {
        builder.error = "it cannot be found";
        return false;
    }

    // A device or a pipe in place of the file ends at the size limit too.
    if (file.getSize() > limits.maxBytes)
    {
        builder.error = "larger than " + juce::String (limits.maxBytes) + " bytes";
        return false;
    }

    juce::FileInputStream in (file);

    if (!in.openedOk())
    {
        builder.error = "it cannot be opened";
        return false;
    }

    juce::HeapBlock<char> buffer (65536);

    for (;;)
    {
        const auto got = in.read (buffer, 65536);

        if (got < 0)
        {
            builder.error = "it cannot be read";
            return false;
        }

        // The end of the file. An empty file comes here at once, and expat then reports that it
        // found no element.
        if (got == 0)
            return builder.finish();

        if (!builder.feed (buffer, (size_t) got, false))
            return false;
    }
}

bool readBytes (Builder& builder, const void* data, size_t size)
{
    return builder.feed (static_cast<const char*> (data), size, true) && builder.finish();
}
} // namespace

//==============================================================================
TreeResult readTree (const juce::File& file, const Limits& limits)
{
    Builder builder (limits, false);

    // A refused document gives an empty tree, never the part built so far.
    if (!readFile (builder, file, limits))
        return {{}, describe (file.getFullPathName(), builder.error.isEmpty() ? "no element" : builder.error)};

    return {builder.root, {}};
}

TreeResult readTree (const void* data, size_t size, const juce::String& sourceName, const Limits& limits)
{
    Builder builder (limits, false);

    if (!readBytes (builder, data, size))
        return {{}, describe (sourceName, builder.error.isEmpty() ? "no element" : builder.error)};

    return {builder.root, {}};
}

TreeResult readTree (const juce::String& text, const juce::String& sourceName, const Limits& limits)
{
    return readTree (text.toRawUTF8(), text.getNumBytesAsUTF8(), sourceName, limits);
}

std::unique_ptr<juce::XmlElement> parse (const juce::File& file, const Limits& limits, juce::String* error)
{
    Builder builder (limits, true);

    // The error string is written on failure only; on success the caller's string keeps its old
    // content.
    if (readFile (builder, file, limits))
        return std::move (builder.rootElement);

    if (error != nullptr)
        *error = describe (file.getFullPathName(), builder.error.isEmpty() ? "no element" : builder.error);

    return {};
}

std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits, juce::String* error)
{
    Builder builder (limits, true);

    if (readBytes (builder, data, size))
        return std::move (builder.rootElement);

    if (error != nullptr)
        *error = builder.error.isEmpty() ? "no element" : builder.error;

    return {};
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, const Limits& limits, juce::String* error)
{
    return parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), limits, error);
}

// Recurses once per level of nesting, so stack use follows the depth of the element; parse bounds
// that depth with maxDepth.
juce::ValueTree toTree (const juce::XmlElement& element)
{
    if (element.isTextElement())
        return {};

    juce::ValueTree node (element.getTagName());

    for (int i = 0; i < element.getNumAttributes(); ++i)
        Builder::setTreeProperty (node, element.getAttributeName (i), element.getAttributeValue (i));

    for (auto* child : element.getChildIterator())
        if (!child->isTextElement())
            node.appendChild (toTree (*child), nullptr);

    return node;
}

bool decodeBase64 (const juce::String& text, juce::MemoryBlock& block, juce::int64 maxBytes)
{
    // Emptied first, so the early returns leave nothing from an earlier call.
    block.reset();

    const int dot = text.indexOfChar ('.');

    if (dot < 0)
        return false;

    const auto countText = text.substring (0, dot).trim();

    if (countText.isEmpty() || !countText.containsOnly ("0123456789") || countText.length() > 12)
        return false;

    // Each character after the dot carries six bits.
    const auto count = countText.getLargeIntValue();
    // Rounded up to whole bytes: in 4.ABCDEF the six characters give 36 bits and (36 + 7) / 8 = 5,
    // so counts up to 5 pass, while 6.ABCDEF is refused before anything is allocated for it.
    const auto capacity = ((juce::int64) (text.length() - dot - 1) * 6 + 7) / 8;

    if (count > capacity || count > maxBytes || count > std::numeric_limits<juce::int32>::max())
        return false;

    return block.fromBase64Encoding (text);
}

bool readBoundedFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& destination)
{
    destination.reset();

    if (!file.existsAsFile())
        return false;

    juce::FileInputStream in (file);

    if (!in.openedOk())
        return false;

    // Asks for one byte more than allowed, to tell a file that fits exactly from a longer one:
    // with maxBytes 100, getting 101 bytes means the file is too large.
    in.readIntoMemoryBlock (destination, (ssize_t) maxBytes + 1);
    return (juce::int64) destination.getSize() <= maxBytes;
}
} // namespace XmlReader
