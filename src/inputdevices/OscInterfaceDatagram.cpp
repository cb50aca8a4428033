/*
 * Decides whether the bytes of one datagram, or of one bundle element, can become an OscMessage.
 * The read function is the way in: it tells bundles apart first, then checks address, padding and
 * type tags on the raw bytes, and runs the codec only on what passed. The framing check walks a
 * bundle recursively before its elements are visited, so the visiting code can rely on the sizes
 * it finds. Nothing is kept between calls.
 */
#include "inputdevices/OscInterfaceDatagram.h"

#include "devices/OscBundle.h"
#include "devices/OscWire.h"

#include <algorithm>
#include <cstring>

namespace OscInterfaceDatagram
{
namespace
{
/** The length of the NUL-terminated text at offset, or npos when no NUL follows within the data. */
size_t terminatedLength (const char* data, size_t size, size_t offset) noexcept
{
    if (offset >= size)
        return std::string::npos;

    // The search is limited to the bytes left after offset, so a text cut off by the end of the
    // datagram gives npos instead of a read past it.
    const auto* end = static_cast<const char*> (std::memchr (data + offset, 0, size - offset));
    return end != nullptr ? size_t (end - (data + offset)) : std::string::npos;
}

constexpr char bundleText[] = "#bundle"; // with its NUL: the first 8 bytes of a bundle
} // namespace

bool isUsableAddress (const char* address, size_t length) noexcept
{
    if (length == 0 || length > maxAddressLength || address[0] != '/')
        return false;

    for (size_t i = 0; i < length; ++i)
    {
        const auto c = (unsigned char) address[i];
        if (c <= ' ' || c > '~' || c == '#')
            return false;
    }

    return true;
}

bool isUsableTypeTag (char tag) noexcept
{
    return tag == 'i' || tag == 'f' || tag == 's' || tag == 'b' || tag == 'r';
}

bool isFramedBundle (const char* data, size_t size, int depth) noexcept
{
    // 16 bytes are the "#bundle" text with its NUL (8) and the time tag (8). A bundle of exactly
    // 16 bytes holds no elements, skips the loop and counts as framed.
    if (size < 16 || size % 4 != 0 || std::memcmp (data, bundleText, sizeof bundleText) != 0)
        return false;

    for (size_t position = 16; position < size;)
    {
        if (size - position < 4)
            return false;

        const uint64_t length = OscWire::read32 (data + position);
        position += 4;

        // Refusing a zero length guarantees that element[0] below exists. Comparing with the bytes
        // left, instead of adding to position, cannot overflow.
        if (length == 0 || length > size - position)
            return false;

        const char* const element = data + position;

        // The codec's own limit: a bundle nested deeper is no element it reads.
        if (element[0] == '#' && (depth >= OscBundle::maxNestingDepth || !isFramedBundle (element, length, depth + 1)))
            return false;

        if (element[0] != '#' && element[0] != '/')
            return false;

        position += length;
    }

    return true;
}

Kind read (const char* data, size_t size, OscMessage& message)
{
    if (size >= sizeof bundleText && std::memcmp (data, bundleText, sizeof bundleText) == 0)
        return Kind::bundle;

    if (size == 0 || data[0] != '/')
        return Kind::malformed;

    const size_t addressLength = terminatedLength (data, size, 0);
    if (addressLength == std::string::npos)
        return Kind::malformed;

    // The padding after the address is all NUL, so the codec reads the very
    // type tags checked here.
    const size_t tagsOffset = OscWire::paddedString (addressLength);
    // A datagram may end inside the padding. The loop then stops at size, and the tag lookup below
    // starts beyond the data and gives npos, so the result is still malformed.
    for (size_t i = addressLength; i < tagsOffset && i < size; ++i)
        if (data[i] != 0)
            return Kind::malformed;

    const size_t tagsLength = terminatedLength (data, size, tagsOffset);
    if (tagsLength == std::string::npos || data[tagsOffset] != ',')
        return Kind::malformed;

    if (!isUsableAddress (data, addressLength))
        return Kind::unusable;

    // Starts at 1 to skip the comma. A tag text of just "," has no arguments and passes.
    for (size_t i = 1; i < tagsLength; ++i)
        if (!isUsableTypeTag (data[tagsOffset + i]))
            return Kind::unusable;

    // The caller may reuse one message for many datagrams, so earlier content is dropped before
    // parsing.
    message.clear();
    message.setTimeTag (0);
    return message.parse (data, size) == OscContent::parsedOk && message.isValid() ? Kind::message : Kind::malformed;
}

std::string describeAddress (const char* data, size_t size)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    // Without a NUL the length is npos, the largest size_t, so the minimum is the whole datagram.
    const size_t length = std::min (size, terminatedLength (data, size, 0));
    std::string text;

    for (size_t i = 0; i < length; ++i)
    {
        const auto c = (unsigned char) data[i];
        const size_t needed = (c >= ' ' && c <= '~') ? 1 : 4;

        // Three characters stay reserved for the dots: at most 77 are kept, and 80 come out. An
        // escape needs all four places, so it is never split.
        if (text.size() + needed > maxDescriptionLength - 3)
        {
            text += "...";
            return text;
        }

        if (needed == 1)
        {
            text += char (c);
        }
        else
        {
            text += "\\x";
            text += hexDigits[c >> 4];
            text += hexDigits[c & 15];
        }
    }

    return text;
}
} // namespace OscInterfaceDatagram
