#pragma once

#include "devices/OscMessage.h"
#include "devices/OscWire.h"

#include <cstddef>
#include <string>

/** What the generic OSC device takes from a datagram, before and around the
    OSC codec: messages, alone or inside bundles, with an address of printable
    ASCII and argument types the device can turn into values. The type tags are checked
    before the codec runs, so a message it cannot use never reaches the codec's
    report of unknown tags. Plain C++; any thread. */
namespace OscInterfaceDatagram
{
/** Longer addresses are not taken. */
constexpr size_t maxAddressLength = 256;
/** The longest text describeAddress gives. */
constexpr size_t maxDescriptionLength = 80;

enum class Kind
{
    message,   // a usable single message, now in the message given to read
    bundle,    // "#bundle": its messages are taken out with forEachBundledMessage
    malformed, // not an OSC packet the codec can read
    unusable   // a readable message with an address or an argument type the device cannot use
};

/** Sorts one datagram; for Kind::message the message holds what it carried
    (for the other kinds its content is unspecified). */
Kind read (const char* data, size_t size, OscMessage& message);

/** Calls visit (const char* element, size_t size) for every message element
    of a bundle, nested bundles taken apart in wire order, when the whole
    bundle is framed as the codec reads one (sizes that fit, nesting within
    OscBundle::maxNestingDepth); visits nothing and returns false otherwise.
    Each element is then sorted with read, as a datagram of its own. */
template <typename Visitor>
bool forEachBundledMessage (const char* data, size_t size, Visitor&& visit);

/** Whether the data is a bundle framed as the codec reads one, at the given nesting depth. */
bool isFramedBundle (const char* data, size_t size, int depth = 0) noexcept;

/** Whether OSC allows the text as an address pattern: a '/' first, then
    printable ASCII other than space and '#', at most maxAddressLength bytes. */
bool isUsableAddress (const char* address, size_t length) noexcept;

/** 'i', 'f', 's', 'b' and 'r'. */
bool isUsableTypeTag (char tag) noexcept;

/** The datagram's leading address text for a notice: printable ASCII kept,
    every other byte as \xNN, cut to maxDescriptionLength with "..." at the end. */
std::string describeAddress (const char* data, size_t size);

namespace detail
{
/** The elements of a framed bundle in wire order: visit (element, size). */
template <typename Visitor>
void forEachElement (const char* data, size_t size, Visitor&& visit)
{
    for (size_t position = 16; position + 4 <= size;)
    {
        const auto length = size_t (OscWire::read32 (data + position));
        position += 4;
        visit (data + position, length);
        position += length;
    }
}

template <typename Visitor>
void visitMessages (const char* data, size_t size, Visitor& visit)
{
    forEachElement (data, size,
                    [&visit] (const char* element, size_t length)
                    {
                        if (element[0] == '#')
                            visitMessages (element, length, visit);
                        else
                            visit (element, length);
                    });
}
} // namespace detail

template <typename Visitor>
bool forEachBundledMessage (const char* data, size_t size, Visitor&& visit)
{
    if (!isFramedBundle (data, size))
        return false;

    detail::visitMessages (data, size, visit);
    return true;
}
} // namespace OscInterfaceDatagram
