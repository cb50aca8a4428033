/*
 * Walks a buffer one UTF-8 sequence at a time and makes a juce::String of it only when the whole
 * buffer passes. Both decode overloads go through the same check, and an empty buffer passes as
 * empty text.
 */
#include "core/Utf8Text.h"

#include <limits>

namespace Utf8Text
{
bool isWellFormed (const void* data, size_t size) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (data);

    for (size_t i = 0; i < size;)
    {
        const auto lead = bytes[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The lead byte fixes the length and narrows the second byte only: e0 80 80 fails because
        // 80 is below a0. Leads 80 to c1 and f5 to ff match no branch.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : 0x80;  // no overlong forms
            high = lead == 0xed ? 0x9f : 0xbf; // no surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf; // nothing above U+10FFFF
        }
        else
            return false;

        // The length is tested first, so a sequence cut short is refused before its missing bytes
        // are read.
        if (i + length > size || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;

        for (size_t k = 2; k < length; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf)
                return false;

        i += length;
    }

    return true;
}

std::optional<juce::String> decode (const void* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max() || !isWellFormed (data, size))
        return std::nullopt;

    return juce::String::fromUTF8 (static_cast<const char*> (data), (int) size);
}

std::optional<juce::String> decode (const std::string& bytes)
{
    return decode (bytes.data(), bytes.size());
}
} // namespace Utf8Text
