#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** SLIP framing (RFC 1055: END 0xC0, ESC 0xDB, ESC 0xDC for a data 0xC0, ESC
    0xDD for a data 0xDB) as the glove board speaks it: a packet is sent with
    one END after it and none before. On receipt a frame ends at each END, an
    empty frame is ignored, a frame with an ESC followed by anything else is
    dropped, and a frame may hold at most 65533 encoded bytes.

    Not thread-safe: one receiving thread feeds it. */
class SlipDecoder
{
public:
    static constexpr uint8_t end = 0xc0;
    static constexpr uint8_t escape = 0xdb;
    static constexpr uint8_t escapedEnd = 0xdc;
    static constexpr uint8_t escapedEscape = 0xdd;

    /** Bytes of a frame being received; reaching it empties the buffer and
        drops the rest of the chunk. */
    static constexpr size_t bufferSize = 65535;

    SlipDecoder();

    /** Feeds one chunk of received bytes; calls onFrame (const char* frame,
        size_t size) for every complete, well-formed, non-empty frame. */
    template <typename OnFrame>
    void process (const char* data, size_t size, OnFrame&& onFrame);

    /** Encoded bytes waiting for their END. */
    size_t getPendingSize() const noexcept { return count; }

    /** Appends the SLIP encoding of a packet (with its trailing END) to out. */
    static void encode (const char* packet, size_t size, std::vector<char>& out);

private:
    /** Decodes the buffered frame into `decoded`; false on a bad escape. */
    bool decodeFrame();

    std::vector<char> buffer;
    size_t count = 0;
    std::vector<char> decoded;
};

template <typename OnFrame>
void SlipDecoder::process (const char* data, size_t size, OnFrame&& onFrame)
{
    for (size_t i = 0; i < size; ++i)
    {
        buffer[count++] = data[i];

        if (count == bufferSize)
        {
            // Overlong: resynchronise at the next END.
            count = 0;
            return;
        }

        if (uint8_t (data[i]) == end)
        {
            --count; // the END itself
            if (count > 0 && decodeFrame() && !decoded.empty())
                onFrame (static_cast<const char*> (decoded.data()), decoded.size());
            count = 0;
        }
    }
}
