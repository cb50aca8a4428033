/*
 * Incoming bytes collect in one buffer until an END, then decodeFrame unescapes them into a second
 * buffer that is handed to the callback and reused for the next frame. Encoding is static and
 * touches neither.
 */
#include "devices/SlipDecoder.h"

SlipDecoder::SlipDecoder()
    : buffer (bufferSize)
{
    // Decoding never lengthens a frame, so this capacity suffices for every one.
    decoded.reserve (bufferSize);
}

bool SlipDecoder::decodeFrame()
{
    decoded.clear();

    for (size_t i = 0; i < count; ++i)
    {
        const auto byte = uint8_t (buffer[i]);
        if (byte != escape)
        {
            decoded.push_back (char (byte));
            continue;
        }

        // An ESC as the last byte yields 0, which matches neither code, so the frame is rejected.
        const auto next = i + 1 < count ? uint8_t (buffer[++i]) : 0;
        if (next == escapedEnd)
            decoded.push_back (char (end));
        else if (next == escapedEscape)
            decoded.push_back (char (escape));
        else
            return false;
    }
    return true;
}

void SlipDecoder::encode (const char* packet, size_t size, std::vector<char>& out)
{
    // An estimate: 800 bytes reserve 901 more, and heavier escaping makes the vector grow.
    out.reserve (out.size() + size + size / 8 + 1);
    for (size_t i = 0; i < size; ++i)
    {
        const auto byte = uint8_t (packet[i]);
        if (byte == end)
        {
            out.push_back (char (escape));
            out.push_back (char (escapedEnd));
        }
        else if (byte == escape)
        {
            out.push_back (char (escape));
            out.push_back (char (escapedEscape));
        }
        else
        {
            out.push_back (char (byte));
        }
    }
    out.push_back (char (end));
}
