/*
 * Builds, writes and reads OSC bundles: a fixed text, a time tag, then elements that each follow
 * their own size field. Parsing checks the header, counts the elements, then makes a message or a
 * nested bundle from each, and a single bad element rejects the whole bundle. Message objects are
 * recycled: clear moves them to a spare list, from which addMessage and parse draw before
 * allocating new ones.
 */
#include "devices/OscBundle.h"

#include "devices/OscMessage.h"
#include "devices/OscWire.h"

#include <cstring>

namespace
{
// The closing zero is part of the comparison, so "#bundles" does not match.
constexpr char bundleText[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0};
}

OscBundle::OscBundle (const char* data, size_t size)
{
    // The result code is dropped here; a failed parse leaves no elements and an empty text.
    parse (data, size);
}

void OscBundle::clear()
{
    timeTag = 0;

    // The '/' type marks an OscMessage, which makes the downcast valid. Releasing leaves null
    // slots that elements.clear() drops, together with any nested bundles.
    for (auto& element : elements)
        if (element != nullptr && element->getTypeChar() == '/')
            spareMessages.emplace_back (static_cast<OscMessage*> (element.release()));

    elements.clear();
}

OscMessage& OscBundle::addMessage (const char* address)
{
    auto message = takeSpareMessage();
    // A recycled message still carries its former content and time tag.
    message->clear();
    message->setTimeTag (0);
    message->setAddress (address);
    // Taken before the move empties the pointer. The message lives on the heap, so the reference
    // survives growth of the list, but after clear the object may be handed out again.
    auto& added = *message;
    elements.push_back (std::move (message));
    return added;
}

size_t OscBundle::getSize() const
{
    // Without elements this is 8 + 8 = 16 bytes, the least that parse accepts.
    size_t size = OscWire::paddedString (text.size()) + 8;
    for (const auto& element : elements)
        size += 4 + (element != nullptr ? element->getSize() : 0);
    return size;
}

size_t OscBundle::encode (char* destination, size_t capacity) const
{
    const size_t textSize = OscWire::paddedString (text.size());
    if (destination == nullptr || capacity < textSize)
        return 0;
    OscWire::writeString (destination, text.data(), text.size());
    size_t written = textSize;

    // written never exceeds capacity, so the subtraction cannot wrap. A result smaller than
    // getSize tells the caller that the bundle was cut short.
    if (capacity - written < 8)
        return written;
    OscWire::write64 (destination + written, timeTag);
    written += 8;

    for (const auto& element : elements)
    {
        const size_t size = element != nullptr ? element->getSize() : 0;
        // A size field is written only with its whole element behind it.
        if (capacity - written < 4 + size)
            return written;
        OscWire::write32 (destination + written, uint32_t (size));
        // On failure the size field just written is left out of the returned count.
        if (size > 0 && element->encode (destination + written + 4, size) != size)
            return written;
        written += 4 + size;
    }
    return written;
}

int OscBundle::parse (const char* data, size_t size)
{
    return parse (data, size, 0);
}

std::unique_ptr<OscMessage> OscBundle::takeSpareMessage()
{
    if (spareMessages.empty())
        return std::make_unique<OscMessage>();

    auto message = std::move (spareMessages.back());
    spareMessages.pop_back();
    return message;
}

int OscBundle::parse (const char* data, size_t size, int depth)
{
    clear(); // keeps the messages for this parse

    const auto fail = [this] (int code)
    {
        elements.clear();
        text.clear();
        return code;
    };

    // Null data shares this code; a size of 0 with valid data passes and is reported as too short
    // below.
    if (data == nullptr || size % 4 != 0)
        return fail (sizeNotMultipleOfFour);
    if (size < 16)
        return fail (bundleTooShort);
    if (data[0] != '#')
        return fail (notABundle);
    if (std::memcmp (data, bundleText, sizeof bundleText) != 0)
        return fail (badBundleText);

    text = "#bundle";
    timeTag = OscWire::read64 (data + 8);

    // Count the elements first (sizes only, bounded by the data) so that the
    // list is allocated once.
    size_t count = 0;
    // p never passes size, so size - p cannot wrap. Each round consumes at least four bytes, which
    // keeps the reservation in proportion to the data.
    for (size_t p = 16; size - p >= 4; ++count)
    {
        const uint64_t elementSize = OscWire::read32 (data + p);
        if (elementSize > size - p - 4)
            break;
        p += 4 + size_t (elementSize);
    }
    elements.reserve (count + 1);

    size_t position = 16;
    while (position < size)
    {
        // Still needed although size is a multiple of four, because an element's stated size may
        // not be.
        if (size - position < 4)
            return fail (noRoomForElementSize);

        // Bound the element size by what is left before reading the element.
        const uint64_t elementSize = OscWire::read32 (data + position);
        position += 4;
        if (elementSize > size - position)
            return fail (argumentBeyondData);

        const char* const element = data + position;
        const auto length = size_t (elementSize);
        std::unique_ptr<OscContent> content;

        if (length > 0 && element[0] == '/')
        {
            // A failed parse may leave a recycled message as it was: the
            // result, not the message's validity, decides.
            auto message = takeSpareMessage();
            if (message->parse (element, length) != parsedOk)
                return fail (badBundleElement);
            content = std::move (message);
        }
        else if (length > 0 && element[0] == '#' && depth < maxNestingDepth)
        {
            auto bundle = std::make_unique<OscBundle>();
            // The result is ignored here because the isValid check below decides.
            bundle->parse (element, length, depth + 1);
            content = std::move (bundle);
        }

        if (content == nullptr || !content->isValid())
            return fail (badBundleElement);

        // An OSC message has no time tag on the wire, so it takes the one of its bundle.
        content->setTimeTag (timeTag);
        elements.push_back (std::move (content));
        position += length;
    }

    return parsedOk;
}
