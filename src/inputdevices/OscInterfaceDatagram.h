#pragma once

#include "devices/OscMessage.h"

#include <cstddef>
#include <string>

/** What the generic OSC device takes from a datagram, before and around the
    OSC codec: single messages only, with an address of printable ASCII and
    argument types the device can turn into values. The type tags are checked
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
    bundle,    // "#bundle": ignored by the device
    malformed, // not an OSC packet the codec can read
    unusable   // a readable message with an address or an argument type the device cannot use
};

/** Sorts one datagram; for Kind::message the message holds what it carried
    (for the other kinds its content is unspecified). */
Kind read (const char* data, size_t size, OscMessage& message);

/** Whether OSC allows the text as an address pattern: a '/' first, then
    printable ASCII other than space and '#', at most maxAddressLength bytes. */
bool isUsableAddress (const char* address, size_t length) noexcept;

/** 'i', 'f', 's', 'b' and 'r'. */
bool isUsableTypeTag (char tag) noexcept;

/** The datagram's leading address text for a notice: printable ASCII kept,
    every other byte as \xNN, cut to maxDescriptionLength with "..." at the end. */
std::string describeAddress (const char* data, size_t size);
} // namespace OscInterfaceDatagram
