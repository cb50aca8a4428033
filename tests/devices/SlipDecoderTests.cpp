/*
 * Checks SLIP framing in both directions. Encoding escapes the two special bytes and closes the
 * packet with END, 0xc0; the decoder turns a stream of chunks back into packets and calls back for
 * each. It keeps an unfinished frame, and an unfinished escape, from one call to the next, so the
 * tests cut the stream at every place. Damaged and overlong frames are dropped, after which
 * decoding has to find its way back to good ones.
 */
#include "devices/SlipDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Frames = std::vector<std::string>;

std::string bytes (std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char (v);
    return s;
}

Frames feed (SlipDecoder& decoder, const std::string& chunk)
{
    Frames frames;
    // The frame is copied into a string inside the callback, so the result does not depend on the
    // decoder's buffer afterwards.
    decoder.process (chunk.data(), chunk.size(),
                     [&] (const char* frame, size_t size) { frames.emplace_back (frame, size); });
    return frames;
}

std::string encode (const std::string& packet)
{
    std::vector<char> out;
    SlipDecoder::encode (packet.data(), packet.size(), out);
    return std::string (out.begin(), out.end());
}
} // namespace

TEST (Slip, EncodingEscapesAndEndsWithOneEnd)
{
    // 0xc0 becomes 0xdb 0xdc and 0xdb becomes 0xdb 0xdd, so 5 bytes grow to 7, and END makes 8.
    EXPECT_EQ (encode (bytes ({1, 0xc0, 2, 0xdb, 3})), bytes ({1, 0xdb, 0xdc, 2, 0xdb, 0xdd, 3, 0xc0}));
    EXPECT_EQ (encode (""), bytes ({0xc0}));

    std::vector<char> out = {'x'}; // appends
    SlipDecoder::encode ("a", 1, out);
    EXPECT_EQ (std::string (out.begin(), out.end()), "xa" + bytes ({0xc0}));
}

TEST (Slip, DecodesEscapesAndFramesInOrder)
{
    SlipDecoder decoder;
    const auto frames = feed (decoder, encode (bytes ({0xc0, 'a', 0xdb})) + encode ("second"));
    EXPECT_EQ (frames, (Frames{bytes ({0xc0, 'a', 0xdb}), "second"}));
    EXPECT_EQ (decoder.getPendingSize(), 0u);
}

TEST (Slip, StreamSplitAtEveryByte)
{
    // Contains several special bytes, so that some splits fall between an escape and the byte that
    // completes it.
    const std::string first = bytes ({'/', 0xc0, 0xdb, 'z', 0xdb, 0xc0});
    const std::string stream = encode (first) + encode ("tail");

    // Includes 0 and the full length, where one of the two chunks is empty.
    for (size_t split = 0; split <= stream.size(); ++split)
    {
        SCOPED_TRACE (split);
        SlipDecoder decoder;
        auto frames = feed (decoder, stream.substr (0, split));
        const auto rest = feed (decoder, stream.substr (split));
        frames.insert (frames.end(), rest.begin(), rest.end());
        EXPECT_EQ (frames, (Frames{first, "tail"}));
    }

    SlipDecoder byteByByte;
    Frames frames;
    for (char c : stream)
    {
        const auto got = feed (byteByByte, std::string (1, c));
        frames.insert (frames.end(), got.begin(), got.end());
    }
    EXPECT_EQ (frames, (Frames{first, "tail"}));
}

TEST (Slip, EmptyFramesAndBadEscapesAreDropped)
{
    SlipDecoder decoder;
    EXPECT_TRUE (feed (decoder, bytes ({0xc0, 0xc0})).empty());
    EXPECT_EQ (decoder.getPendingSize(), 0u);

    // 0x41 may not follow an escape, so the whole frame goes, including "cd" up to its END. In the
    // second case the END right after the escape still closes the frame, which is why "next"
    // arrives intact.
    const std::string badEscape = "ab" + bytes ({0xdb, 0x41}) + "cd" + bytes ({0xc0});
    const std::string escapeAtEnd = "ab" + bytes ({0xdb, 0xc0});
    EXPECT_EQ (feed (decoder, badEscape + escapeAtEnd + encode ("next")), (Frames{"next"}));
}

TEST (Slip, OverlongFrameIsDroppedAndReceptionResynchronises)
{
    SlipDecoder decoder;

    // The longest frame: 65533 encoded bytes before its END.
    const std::string longest (SlipDecoder::bufferSize - 2, 'x');
    EXPECT_EQ (feed (decoder, longest + bytes ({0xc0})), (Frames{longest}));

    // One more byte: the buffer empties at the 65535th byte and the rest of the chunk is lost.
    const std::string overlong (SlipDecoder::bufferSize - 1, 'y');
    EXPECT_TRUE (feed (decoder, overlong + bytes ({0xc0}) + encode ("lost")).empty());
    EXPECT_EQ (decoder.getPendingSize(), 0u);

    // What follows up to the next END is a fragment; the frame after it arrives whole.
    EXPECT_EQ (feed (decoder, "fragment" + bytes ({0xc0}) + encode ("whole")), (Frames{"fragment", "whole"}));
}
