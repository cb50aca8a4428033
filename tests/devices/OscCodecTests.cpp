/*
 * Checks the encoding and parsing of OSC messages and bundles against bytes assembled by hand.
 * Small helpers build the expected packets from text, big-endian numbers, bundle headers and
 * size-prefixed elements, and tables of cases run them through the codec. Parsing returns 0 on
 * success and otherwise a code that names the check that failed, so the error tests pin exact
 * numbers. Further tests cover argument storage and printing, limited buffer capacity, nesting
 * depth, and the reuse of one message or bundle for packet after packet.
 */
#include "devices/OscBundle.h"
#include "devices/OscMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// Sizes the buffer by getSize and expects encode to fill it completely, so each test that calls
// this also checks that the two agree.
Bytes encode (const OscContent& content)
{
    std::vector<char> buffer (content.getSize(), 0);
    const size_t written = content.encode (buffer.data(), buffer.size());
    EXPECT_EQ (written, buffer.size());
    return Bytes (buffer.begin(), buffer.end());
}

// The pointer is valid just as long as bytes lives. A temporary passed directly in a parse call
// lasts until that call has returned.
const char* chars (const Bytes& bytes)
{
    return reinterpret_cast<const char*> (bytes.data());
}

// Takes the left side by value, so shared pieces such as head stay unchanged when cases append to
// them.
Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Adds no terminator and no padding; the tests write the NUL bytes out themselves, which keeps the
// alignment visible.
Bytes text (const std::string& s)
{
    return Bytes (s.begin(), s.end());
}

// Most significant byte first; each cast keeps the low eight bits. 1000 is 0x3e8 and becomes 00 00
// 03 e8.
Bytes be32 (uint32_t v)
{
    return {Bytes::value_type (v >> 24), Bytes::value_type (v >> 16), Bytes::value_type (v >> 8),
            Bytes::value_type (v)};
}

Bytes be64 (uint64_t v)
{
    return be32 (uint32_t (v >> 32)) + be32 (uint32_t (v));
}

// Seven characters, a NUL and an eight-byte time tag: 16 bytes, the smallest bundle.
Bytes bundleHeader (uint64_t timeTag)
{
    return text ("#bundle") + Bytes{0} + be64 (timeTag);
}

// The size in front counts the packet alone, not its own four bytes.
Bytes element (const Bytes& packet)
{
    return be32 (uint32_t (packet.size())) + packet;
}

int parseMessage (OscMessage& message, const Bytes& bytes)
{
    return message.parse (chars (bytes), bytes.size());
}
} // namespace

// The two examples of the OSC 1.0 specification, byte for byte.
TEST (OscCodec, OscillatorFrequencyExample)
{
    // The address has 23 characters, so one NUL brings it to 24. The tags ",f" take two NULs to
    // reach 4, and 440.0f is 0x43dc0000.
    const Bytes expected = text ("/oscillator/4/frequency") + Bytes{0, ',', 'f', 0, 0, 0x43, 0xdc, 0, 0};

    OscMessage message ("/oscillator/4/frequency");
    message.addFloat (440.0f);
    EXPECT_EQ (encode (message), expected);

    OscMessage parsed;
    ASSERT_EQ (parseMessage (parsed, expected), 0);
    EXPECT_EQ (parsed.address, "/oscillator/4/frequency");
    ASSERT_EQ (parsed.arguments.size(), 1u);
    EXPECT_EQ (parsed.arguments[0].getType(), 'f');
    EXPECT_EQ (parsed.arguments[0].getFloat(), 440.0f);
}

TEST (OscCodec, FooExample)
{
    // 40 bytes in all: the address in 8, the tags ",iisff" in 8, two ints in 8, "hello" with three
    // NULs in 8, and two floats in 8.
    const Bytes expected = {
        0x2f, 0x66, 0x6f, 0x6f, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x69, 0x69, 0x73, 0x66, 0x66,
        0x00, 0x00, 0x00, 0x00, 0x03, 0xe8, 0xff, 0xff, 0xff, 0xff, 0x68, 0x65, 0x6c, 0x6c,
        0x6f, 0x00, 0x00, 0x00, 0x3f, 0x9d, 0xf3, 0xb6, 0x40, 0xb5, 0xb2, 0x2d,
    };

    OscMessage message ("/foo");
    message.addInt (1000);
    message.addInt (-1);
    message.addString ("hello");
    message.addFloat (1.234f);
    message.addFloat (5.678f);
    EXPECT_EQ (encode (message), expected);

    OscMessage parsed;
    ASSERT_EQ (parseMessage (parsed, expected), 0);
    EXPECT_EQ (parsed.address, "/foo");
    ASSERT_EQ (parsed.arguments.size(), 5u);
    EXPECT_EQ (parsed.arguments[0].getInt(), 1000);
    EXPECT_EQ (parsed.arguments[1].getInt(), -1);
    EXPECT_EQ (parsed.arguments[2].getString(), "hello");
    // Compared exactly, since the four bytes on the wire are the float's own bits and nothing is
    // rounded.
    EXPECT_EQ (parsed.arguments[3].getFloat(), 1.234f);
    EXPECT_EQ (parsed.arguments[4].getFloat(), 5.678f);
}

TEST (OscCodec, MessageLayouts)
{
    struct Case
    {
        const char* name;
        // A function instead of a finished message, so that each one is built inside the loop,
        // under the trace that names its case.
        std::function<OscMessage()> make;
        Bytes expected;
    };

    // Wraps a setter into a maker of a message with one argument. The setter is captured by copy
    // because the returned function is called long after this call has ended.
    const auto withArgument = [] (std::function<void (OscArgument&)> set)
    {
        return [set]
        {
            OscMessage m ("/a");
            set (m.arguments.emplace_back());
            return m;
        };
    };

    const Bytes head = text ("/a") + Bytes{0, 0};
    // Text is followed by at least one NUL and then filled up to a multiple of 4: "/ab" takes 4
    // bytes, but "/abc" takes 8. A blob has a count and no terminator, so five bytes take 4 + 5 +
    // 3 and an empty blob is just its count.
    const std::vector<Case> cases = {
        {"no arguments", [] { return OscMessage ("/a"); }, head + Bytes{',', 0, 0, 0}},
        {"three-character address", [] { return OscMessage ("/ab"); }, text ("/ab") + Bytes{0, ',', 0, 0, 0}},
        {"four-character address", [] { return OscMessage ("/abc"); }, text ("/abc") + Bytes{0, 0, 0, 0, ',', 0, 0, 0}},
        {"empty string", [] { return OscMessage ("/a", std::string()); }, head + Bytes{',', 's', 0, 0, 0, 0, 0, 0}},
        {"string of three", [] { return OscMessage ("/a", "abc"); },
         head + Bytes{',', 's', 0, 0} + text ("abc") + Bytes{0}},
        {"string of four", [] { return OscMessage ("/a", "abcd"); },
         head + Bytes{',', 's', 0, 0} + text ("abcd") + Bytes{0, 0, 0, 0}},
        {"symbol", withArgument ([] (OscArgument& a) { a.setSymbol ("x"); }),
         head + Bytes{',', 'S', 0, 0, 'x', 0, 0, 0}},
        {"blob of five", withArgument ([] (OscArgument& a) { a.setBlob ("\x01\x02\x03\x04\x05", 5); }),
         head + Bytes{',', 'b', 0, 0, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0}},
        {"empty blob", withArgument ([] (OscArgument& a) { a.setBlob (nullptr, 0); }),
         head + Bytes{',', 'b', 0, 0, 0, 0, 0, 0}},
        {"char", withArgument ([] (OscArgument& a) { a.setChar ('A'); }), head + Bytes{',', 'c', 0, 0, 0, 0, 0, 0x41}},
        {"int",
         []
         {
             // Two's complement, most significant byte first: -2 is 0xfffffffe.
             OscMessage m ("/a");
             m.addInt (-2);
             return m;
         },
         head + Bytes{',', 'i', 0, 0, 0xff, 0xff, 0xff, 0xfe}},
        {"rgba", withArgument ([] (OscArgument& a) { a.setRgba (0xff000080); }),
         head + Bytes{',', 'r', 0, 0, 0xff, 0, 0, 0x80}},
        {"midi", withArgument ([] (OscArgument& a) { a.setMidi (0x01903c7f); }),
         head + Bytes{',', 'm', 0, 0, 1, 0x90, 0x3c, 0x7f}},
        {"int64", withArgument ([] (OscArgument& a) { a.setInt64 (-2); }),
         head + Bytes{',', 'h', 0, 0} + be64 (~uint64_t (1))},
        {"time tag", withArgument ([] (OscArgument& a) { a.setTimeTag (0x0102030405060708ull); }),
         head + Bytes{',', 't', 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"double",
         []
         {
             OscMessage m ("/a");
             m.addDouble (1.0);
             return m;
         },
         head + Bytes{',', 'd', 0, 0, 0x3f, 0xf0, 0, 0, 0, 0, 0, 0}},
        {"untyped argument has no tag", withArgument ([] (OscArgument&) {}), head + Bytes{',', 0, 0, 0}},
        {"untyped argument between others",
         []
         {
             // The middle argument has no type, so it leaves neither a tag nor any data, and the
             // tags read "iT" with nothing between them.
             OscMessage m ("/a");
             m.addInt (1);
             m.arguments.emplace_back();
             m.addBool (true);
             return m;
         },
         head + Bytes{',', 'i', 'T', 0} + be32 (1)},
        {"bools, nil, infinitum, array",
         []
         {
             // These six live in their tags alone. The comma, six tags and one NUL fill 8 bytes,
             // and no data follows.
             OscMessage m ("/a");
             m.addBool (true);
             m.addBool (false);
             m.arguments.emplace_back().setNil();
             m.arguments.emplace_back().setInfinitum();
             m.arguments.emplace_back().setArrayBegin();
             m.arguments.emplace_back().setArrayEnd();
             return m;
         },
         head + Bytes{',', 'T', 'F', 'N', 'I', '[', ']', 0}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const OscMessage message = c.make();
        // Checked apart from the bytes, because encode above takes its buffer size from the same
        // getSize.
        EXPECT_EQ (message.getSize(), c.expected.size());
        EXPECT_EQ (encode (message), c.expected);
    }
}

// Every type tag survives encode and parse with its exact payload.
TEST (OscCodec, EveryTypeTagRoundTrips)
{
    OscMessage message ("/all/types");
    // std::ref is needed because a lambda with a deduced return type would return a copy, and the
    // setter would then change that copy instead of the stored argument.
    const auto add = [&message] { return std::ref (message.arguments.emplace_back()); };
    add().get().setInt (-123456789);
    add().get().setFloat (-0.15625f);
    add().get().setString ("text");
    add().get().setSymbol ("symbol!");
    // The blob starts with a NUL, so its length has to be given; it cannot be found by looking for
    // a terminator.
    add().get().setBlob ("\x00\xff\xc0\xdb\x7f", 5);
    add().get().setInt64 (-1234567890123456789ll);
    add().get().setTimeTag (0xfedcba9876543210ull);
    add().get().setDouble (3.141592653589793);
    add().get().setChar ('z');
    add().get().setRgba (0x11223344);
    add().get().setMidi (0x02b01040);
    add().get().setBool (true);
    add().get().setBool (false);
    add().get().setNil();
    add().get().setInfinitum();
    // The brackets are arguments of their own, so this array adds three entries to the list:
    // begin, the int and end.
    add().get().setArrayBegin();
    add().get().setInt (7);
    add().get().setArrayEnd();

    const Bytes wire = encode (message);
    OscMessage parsed;
    ASSERT_EQ (parseMessage (parsed, wire), 0);
    ASSERT_EQ (parsed.address, message.address);
    ASSERT_EQ (parsed.arguments.size(), message.arguments.size());
    for (size_t i = 0; i < message.arguments.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& a = message.arguments[i];
        const auto& b = parsed.arguments[i];
        EXPECT_EQ (b.getType(), a.getType());
        // All getters are compared whatever the type is. A getter of a foreign type yields zero,
        // so a payload that ended up under the wrong type would show as well.
        EXPECT_EQ (b.getInt(), a.getInt());
        EXPECT_EQ (b.getFloat(), a.getFloat());
        EXPECT_EQ (b.getString(), a.getString());
        EXPECT_EQ (b.getBlob(), a.getBlob());
        EXPECT_EQ (b.getInt64(), a.getInt64());
        EXPECT_EQ (b.getTimeTag(), a.getTimeTag());
        EXPECT_EQ (b.getDouble(), a.getDouble());
        EXPECT_EQ (b.getChar(), a.getChar());
        EXPECT_EQ (b.getRgba(), a.getRgba());
        EXPECT_EQ (b.getMidi(), a.getMidi());
        EXPECT_EQ (b.print(), a.print());
    }
    EXPECT_EQ (encode (parsed), wire);
}

TEST (OscCodec, MessageParseErrors)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        int code;
        // True for the checks made before the message is touched. Once the parser has begun to
        // read the address, a failure leaves the message empty and invalid.
        bool keepsPrevious;
    };

    const Bytes head = text ("/a") + Bytes{0, 0};
    // Each packet passes the checks that come before the one it is meant for. "/ab" with its NUL
    // is 4 bytes, a good multiple but below the minimum of 8; ",ii" followed by four bytes has
    // data for one int of two. The count 0xfffffffc would be negative as a signed number and could
    // wrap if added to an offset.
    const std::vector<Case> cases = {
        {"size 0", {}, 5, true},
        {"size not a multiple of 4", text ("/abcd") + Bytes{0}, 2, true},
        {"fewer than 8 bytes", text ("/ab") + Bytes{0}, 11, true},
        {"a bundle", bundleHeader (1), 6, true},
        {"address not terminated", text ("/abcdefg"), 13, false},
        {"no type tags", head + Bytes{0, 0, 0, 0}, 14, false},
        {"type tags not terminated", head + text (",iii"), 16, false},
        {"int beyond data", head + Bytes{',', 'i', 'i', 0, 0, 0, 0, 1}, 17, false},
        {"empty string", head + Bytes{',', 's', 0, 0, 0, 0, 0, 0}, 17, false},
        {"string not terminated", head + Bytes{',', 's', 0, 0} + text ("abcd"), 17, false},
        {"blob count beyond data", head + Bytes{',', 'b', 0, 0} + be32 (5) + Bytes{1, 2, 3, 4}, 17, false},
        {"blob count with top bit set", head + Bytes{',', 'b', 0, 0} + be32 (0xfffffffc) + Bytes{1, 2, 3, 4}, 17,
         false},
        {"blob without count", head + Bytes{',', 'b', 0, 0}, 17, false},
        {"int64 in four bytes", head + Bytes{',', 'h', 0, 0, 0, 0, 0, 1}, 17, false},
        {"char beyond data", head + Bytes{',', 'c', 0, 0}, 17, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starts with content, so that keeping it and clearing it can be told apart.
        OscMessage message ("/previous", "value");
        EXPECT_EQ (parseMessage (message, c.bytes), c.code);
        if (c.keepsPrevious)
        {
            EXPECT_EQ (message.address, "/previous");
            EXPECT_EQ (message.arguments.size(), 1u);
        }
        else
        {
            EXPECT_TRUE (message.isEmpty());
            EXPECT_FALSE (message.isValid());
        }
    }
}

TEST (OscCodec, ParseReplacesEarlierContent)
{
    OscMessage message ("/old", "value");
    // The earlier string must be gone: arguments are replaced, not appended to.
    ASSERT_EQ (parseMessage (message, text ("/a") + Bytes{0, 0, ',', 'i', 0, 0, 0, 0, 0, 9}), 0);
    EXPECT_EQ (message.address, "/a");
    ASSERT_EQ (message.arguments.size(), 1u);
    EXPECT_EQ (message.arguments[0].getInt(), 9);
}

TEST (OscCodec, BytesBetweenAddressAndTypeTagsAndAfterArgumentsAreIgnored)
{
    // The address ends at the NUL at offset 2 and the comma stands at offset 8, so "xyz" and the
    // padding are skipped. The four 0xee bytes come after the int, and no tag claims them.
    const Bytes bytes = text ("/a") + Bytes{0, 'x', 'y', 'z', 0, 0, ',', 'i', 0, 0, 0, 0, 0, 3, 0xee, 0xee, 0xee, 0xee};
    OscMessage message;
    ASSERT_EQ (parseMessage (message, bytes), 0);
    EXPECT_EQ (message.address, "/a");
    ASSERT_EQ (message.arguments.size(), 1u);
    EXPECT_EQ (message.arguments[0].getInt(), 3);
}

TEST (OscCodec, UnknownTypeTagYieldsUntypedArgumentAndOneLine)
{
    // The tag 'x' takes no data, so 'f' reads the four bytes right after the int: 0x3f800000,
    // which is 1.0.
    const Bytes bytes = text ("/a") + Bytes{0, 0, ',', 'i', 'x', 'f', 0, 0, 0, 0} + be32 (1) + Bytes{0x3f, 0x80, 0, 0};
    OscMessage message;
    testing::internal::CaptureStdout();
    const int result = parseMessage (message, bytes);
    // Capturing ends here, before the first ASSERT, since a failing ASSERT leaves the test at once
    // and stdout would stay captured.
    const std::string output = testing::internal::GetCapturedStdout();

    ASSERT_EQ (result, 0);
    ASSERT_EQ (message.arguments.size(), 3u);
    EXPECT_EQ (message.arguments[0].getInt(), 1);
    EXPECT_EQ (message.arguments[1].getType(), 0);
    EXPECT_EQ (message.arguments[1].getSize(), 0u);
    EXPECT_EQ (message.arguments[1].print(), "");
    EXPECT_EQ (message.arguments[2].getFloat(), 1.0f);
    EXPECT_EQ (output, "Unrecognised Type Tag!\n");
}

TEST (OscCodec, ArgumentPayloadStartsZeroedAndForeignReadsYieldZero)
{
    OscArgument fresh;
    EXPECT_EQ (fresh.getType(), 0);
    EXPECT_EQ (fresh.getInt(), 0);
    EXPECT_EQ (fresh.getInt64(), 0);
    EXPECT_EQ (fresh.getDouble(), 0.0);
    EXPECT_EQ (fresh.getSize(), 0u);
    // A marker value: encoding an untyped argument must report 0 bytes and leave the buffer as it
    // was.
    char byte = 0x55;
    EXPECT_EQ (fresh.encode (&byte, 1), 0u);
    EXPECT_EQ (byte, 0x55);

    // A char argument holds one byte: 64-bit reads of it must not see other bytes.
    OscArgument c;
    c.setChar ('A');
    EXPECT_EQ (c.getChar(), 'A');
    EXPECT_EQ (c.getInt(), 0);
    EXPECT_EQ (c.getInt64(), 0);
    EXPECT_EQ (c.getDouble(), 0.0);
    EXPECT_EQ (c.getTimeTag(), 0u);

    OscArgument f;
    f.setFloat (1.5f);
    EXPECT_EQ (f.getFloat(), 1.5f);
    // The bits of 1.5f are not zero, so a getter that read the raw storage without looking at the
    // type would show here.
    EXPECT_EQ (f.getInt(), 0);
    EXPECT_EQ (f.getRgba(), 0u);

    // A setter replaces the earlier payload entirely.
    OscArgument s;
    s.setString ("text");
    s.setDouble (-1.0);
    EXPECT_EQ (s.getString(), "");
    // Eight bytes are the double alone; the string no longer counts.
    EXPECT_EQ (s.getSize(), 8u);
    // All 64 bits are set first, so that any byte left over after setChar would make getInt64
    // differ from 0.
    s.setInt64 (-1);
    s.setChar ('x');
    EXPECT_EQ (s.getInt64(), 0);
    EXPECT_EQ (s.getChar(), 'x');

    OscArgument b;
    b.setBlob ("ab", 2);
    b.setBlob ("c", 1); // appends to a blob
    EXPECT_EQ (b.getBlob(), (std::vector<char>{'a', 'b', 'c'}));
    // A setter of another type empties the blob, so the next setBlob starts afresh instead of
    // appending to "abc".
    b.setInt (4);
    EXPECT_TRUE (b.getBlob().empty());
    b.setBlob ("d", 1); // a new blob after another type
    EXPECT_EQ (b.getBlob(), (std::vector<char>{'d'}));
}

TEST (OscCodec, ArgumentPrinting)
{
    struct Case
    {
        std::function<void (OscArgument&)> set;
        std::string expected;
    };
    // Packed values are split from the most significant byte down: 0x01903c7f gives port 1, status
    // 0x90 = 144, then 0x3c = 60 and 0x7f = 127. Blob bytes print as unsigned, so 0xff does not
    // turn into a negative number, and the largest time tag does not print as -1.
    const std::vector<Case> cases = {
        {[] (OscArgument& a) { a.setBool (true); }, "true"},
        {[] (OscArgument& a) { a.setBool (false); }, "false"},
        {[] (OscArgument& a) { a.setInfinitum(); }, "inf"},
        {[] (OscArgument& a) { a.setNil(); }, "Nil"},
        {[] (OscArgument& a) { a.setArrayBegin(); }, "["},
        {[] (OscArgument& a) { a.setArrayEnd(); }, "]"},
        {[] (OscArgument& a) { a.setString ("hello"); }, "hello"},
        {[] (OscArgument& a) { a.setSymbol ("sym"); }, "sym"},
        {[] (OscArgument& a) { a.setBlob ("\x01\xff", 2); }, "blob[0x01,0xff]"},
        {[] (OscArgument& a) { a.setBlob (nullptr, 0); }, "blob[]"},
        {[] (OscArgument& a) { a.setChar ('A'); }, "'A'"},
        {[] (OscArgument& a) { a.setFloat (1.5f); }, "1.500000"},
        {[] (OscArgument& a) { a.setDouble (-2.25); }, "-2.250000"},
        {[] (OscArgument& a) { a.setInt64 (-9000000000ll); }, "-9000000000"},
        {[] (OscArgument& a) { a.setTimeTag (18446744073709551615ull); }, "18446744073709551615"},
        {[] (OscArgument& a) { a.setInt (-42); }, "-42"},
        {[] (OscArgument& a) { a.setMidi (0x01903c7f); }, "midi[portID=1,status=144,data1=60,data2=127]"},
        {[] (OscArgument& a) { a.setRgba (0xff000080); }, "rgba[255,0,0,128]"},
        {[] (OscArgument&) {}, ""},
    };
    for (const auto& c : cases)
    {
        OscArgument argument;
        c.set (argument);
        EXPECT_EQ (argument.print(), c.expected);
    }
}

TEST (OscCodec, MessageConstructionAndAddress)
{
    // An address must begin with a slash; otherwise the constructor leaves the message empty and
    // invalid.
    EXPECT_FALSE (OscMessage ("no-slash").isValid());
    EXPECT_TRUE (OscMessage ("no-slash").isEmpty());
    EXPECT_TRUE (OscMessage ("/ok").isValid());

    const OscMessage withText ("/t", "hello"); // a text literal is a string, not a bool
    ASSERT_EQ (withText.arguments.size(), 1u);
    EXPECT_TRUE (withText.arguments[0].isString());

    const OscMessage withBool ("/b", true);
    ASSERT_EQ (withBool.arguments.size(), 1u);
    EXPECT_TRUE (withBool.arguments[0].isTrue());

    OscMessage message;
    // A refused address is reported by a code and is not stored.
    EXPECT_EQ (message.setAddress ("bad"), 6);
    EXPECT_TRUE (message.address.empty());
    EXPECT_EQ (message.setAddress ("/good"), 0);
    EXPECT_EQ (message.address, "/good");

    message.setTimeTag (5);
    message.addInt (1);
    // Clearing removes the content but keeps the time tag, so code that reuses a message must not
    // count on it being reset here.
    message.clear();
    EXPECT_TRUE (message.isEmpty());
    EXPECT_EQ (message.getTimeTag(), 5u);
}

TEST (OscCodec, EncodeNeverWritesBeyondCapacity)
{
    OscMessage message ("/abc");
    message.addInt (1);
    message.addString ("xyz");
    const Bytes full = encode (message); // 8 + 4 + 4 + 4
    ASSERT_EQ (full.size(), 20u);

    // Stops at the first part that does not fit.
    const std::vector<std::pair<size_t, size_t>> expectations = {{0, 0},   {7, 0},   {8, 8},   {11, 8}, {12, 12},
                                                                 {15, 12}, {16, 16}, {19, 16}, {20, 20}};
    // The parts end at 8, 12, 16 and 20 bytes: address, tags, int, string. A capacity of 15
    // therefore gives 12, because the int would need 16.
    for (auto [capacity, written] : expectations)
    {
        SCOPED_TRACE (capacity);
        // Eight marker bytes lie beyond the stated capacity, so a write past the end changes them
        // without leaving the vector.
        std::vector<char> buffer (capacity + 8, char (0x5a));
        EXPECT_EQ (message.encode (buffer.data(), capacity), written);
        EXPECT_EQ (std::memcmp (buffer.data(), full.data(), written), 0);
        for (size_t i = written; i < buffer.size(); ++i)
            EXPECT_EQ (buffer[i], char (0x5a)) << i;
    }

    OscBundle bundle;
    bundle.elements.push_back (std::make_unique<OscMessage> (message));
    std::vector<char> small (30, 0);
    // The header takes 16 of the 30 bytes. The element needs 4 + 20 and has 14, so not even its
    // size is written.
    EXPECT_EQ (bundle.encode (small.data(), small.size()), 16u); // the element does not fit whole
}

TEST (OscCodec, BundleEncoding)
{
    OscBundle bundle;
    bundle.setTimeTag (0x0000000100000002ull);
    bundle.elements.push_back (std::make_unique<OscMessage> ("/a"));
    auto inner = std::make_unique<OscBundle>();
    inner->elements.push_back (std::make_unique<OscMessage> ("/b", true));
    bundle.elements.push_back (std::move (inner));

    // Both messages are 8 bytes long. The inner bundle is then 16 + 4 + 8 = 28, and the whole
    // packet 16 + 12 + 32 = 60.
    const Bytes messageA = text ("/a") + Bytes{0, 0, ',', 0, 0, 0};
    const Bytes messageB = text ("/b") + Bytes{0, 0, ',', 'T', 0, 0};
    const Bytes expected =
        bundleHeader (0x0000000100000002ull) + element (messageA) + element (bundleHeader (0) + element (messageB));
    EXPECT_EQ (bundle.getSize(), expected.size());
    EXPECT_EQ (encode (bundle), expected);

    // Without elements a bundle is its header alone.
    EXPECT_EQ (OscBundle().getSize(), 16u);
    EXPECT_EQ (encode (OscBundle()), bundleHeader (0));
}

TEST (OscCodec, NestedBundlesParseWithTimeTags)
{
    const Bytes m1 = text ("/one") + Bytes{0, 0, 0, 0, ',', 'i', 0, 0} + be32 (1);
    const Bytes m2 = text ("/two") + Bytes{0, 0, 0, 0, ',', 0, 0, 0};
    const Bytes m3 = text ("/three") + Bytes{0, 0, ',', 's', 0, 0} + text ("xyz") + Bytes{0};
    // The nested bundle has a time tag that differs from the outer one, so the checks below can
    // tell which of the two each element received.
    const Bytes wire = bundleHeader (100) + element (m1) + element (bundleHeader (200) + element (m2)) + element (m3);

    OscBundle bundle;
    ASSERT_EQ (bundle.parse (chars (wire), wire.size()), 0);
    EXPECT_TRUE (bundle.isValid());
    EXPECT_EQ (bundle.getTimeTag(), 100u);
    ASSERT_EQ (bundle.elements.size(), 3u);
    EXPECT_EQ (bundle.elements[0]->getTypeChar(), '/');
    EXPECT_EQ (bundle.elements[1]->getTypeChar(), '#');
    EXPECT_EQ (bundle.elements[1]->getTimeTag(), 100u); // the nested bundle takes the outer time tag

    std::vector<std::pair<std::string, uint64_t>> seen;
    // Messages are visited in wire order, going into the nested bundle where it stands. A message
    // carries the time tag written in the bundle that directly holds it, hence 200 for "/two".
    bundle.forEachMessage ([&] (const OscMessage& m) { seen.emplace_back (m.address, m.getTimeTag()); });
    const std::vector<std::pair<std::string, uint64_t>> expected = {{"/one", 100}, {"/two", 200}, {"/three", 100}};
    EXPECT_EQ (seen, expected);

    // Sizes only: the nested bundle now reports 100 where the packet had 200, so equal bytes
    // cannot be expected.
    EXPECT_EQ (encode (bundle).size(), wire.size());
}

TEST (OscCodec, BundleParseErrors)
{
    const Bytes valid = text ("/a") + Bytes{0, 0, ',', 0, 0, 0};
    struct Case
    {
        const char* name;
        Bytes bytes;
        int code;
    };
    // Two 8-byte messages make the 16 bytes that get past the size check, which leaves the first
    // character to be refused. A bad element gives 26 whatever its own error was: the 12-byte
    // nested bundle would report 22 if parsed by itself. One bad element also discards the good
    // ones before it.
    const std::vector<Case> cases = {
        {"size not a multiple of 4", bundleHeader (0) + Bytes{0}, 2},
        {"fewer than 16 bytes", text ("#bundle") + Bytes{0, 0, 0, 0, 0}, 22},
        {"not a bundle", valid + valid, 24},
        {"wrong text", text ("#bundlx") + Bytes{0} + be64 (0), 25},
        {"text without its NUL", text ("#bundlex") + be64 (0), 25},
        {"element beyond data", bundleHeader (0) + be32 (12) + valid, 17},
        {"element size with top bit set", bundleHeader (0) + be32 (0x80000008) + valid, 17},
        {"element size 0", bundleHeader (0) + be32 (0), 26},
        {"element neither message nor bundle", bundleHeader (0) + element (text ("abcd")), 26},
        {"invalid message element",
         bundleHeader (0) + element (valid) + element (text ("/a") + Bytes{0, 0, ',', 's', 0, 0, 0, 0, 0, 0}), 26},
        {"invalid nested bundle", bundleHeader (0) + element (text ("#bundle") + Bytes{0, 0, 0, 0, 0}), 26},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OscBundle bundle;
        // Something to lose: a failed parse must drop old elements as well as those it has just
        // read.
        bundle.elements.push_back (std::make_unique<OscMessage> ("/stale"));
        EXPECT_EQ (bundle.parse (chars (c.bytes), c.bytes.size()), c.code);
        EXPECT_TRUE (bundle.elements.empty());
        EXPECT_FALSE (bundle.isValid());
    }

    OscBundle empty;
    const Bytes header = bundleHeader (7);
    // A bare header is a good bundle, so valid and empty are separate answers.
    EXPECT_EQ (empty.parse (chars (header), header.size()), 0);
    EXPECT_TRUE (empty.isValid());
    EXPECT_TRUE (empty.isEmpty());

    // A constructor has no code to return, so the failure has to be asked for through isValid.
    OscBundle failed (chars (valid), valid.size());
    EXPECT_FALSE (failed.isValid());
    EXPECT_EQ (failed.parse (chars (header), header.size()), 0); // a later good parse makes it valid again
    EXPECT_TRUE (failed.isValid());
}

TEST (OscCodec, DeepNestingIsRejectedNotOverflowed)
{
    // Wraps one message in depth bundles. Each level adds a 16-byte header and a 4-byte size, so
    // 3000 levels make 60008 bytes.
    const auto nest = [] (int depth)
    {
        Bytes packet = text ("/x") + Bytes{0, 0, ',', 0, 0, 0};
        for (int i = 0; i < depth; ++i)
            packet = bundleHeader (uint64_t (i)) + element (packet);
        return packet;
    };

    // The outermost bundle does not count towards the limit, so one more than maxNestingDepth is
    // still accepted and one further level is refused.
    const Bytes allowed = nest (OscBundle::maxNestingDepth + 1);
    OscBundle bundle;
    EXPECT_EQ (bundle.parse (chars (allowed), allowed.size()), 0);
    int count = 0;
    bundle.forEachMessage ([&count] (const OscMessage&) { ++count; });
    EXPECT_EQ (count, 1);

    const Bytes tooDeep = nest (OscBundle::maxNestingDepth + 2);
    EXPECT_EQ (bundle.parse (chars (tooDeep), tooDeep.size()), 26);

    // Far beyond the limit: the parser has to stop at its depth check instead of recursing through
    // all the levels and using up the stack.
    const Bytes huge = nest (3000);
    EXPECT_EQ (bundle.parse (chars (huge), huge.size()), 26);
}

// The receive paths parse datagram after datagram into the same objects.
TEST (OscCodec, ReusedMessageAndBundleHoldOnlyTheLatestPacket)
{
    OscMessage message;
    OscMessage wide ("/wide", "text");
    wide.addInt (5);
    wide.addDouble (2.5);
    const Bytes wideBytes = encode (wide);
    ASSERT_EQ (parseMessage (message, wideBytes), 0);

    OscMessage narrow ("/n");
    narrow.addFloat (1.0f);
    ASSERT_EQ (parseMessage (message, encode (narrow)), 0);
    ASSERT_EQ (message.arguments.size(), 1u);
    EXPECT_EQ (message.arguments[0].getType(), 'f');
    // The first argument of the earlier packet was the string "text"; it must not survive in a
    // slot that now holds a float.
    EXPECT_EQ (message.arguments[0].getString(), "");
    EXPECT_EQ (encode (message), encode (narrow));

    const Bytes m1 = encode (wide);
    const Bytes m2 = encode (narrow);
    const Bytes first = bundleHeader (1) + element (m1) + element (m2);
    OscBundle bundle;
    ASSERT_EQ (bundle.parse (chars (first), first.size()), 0);

    // An element that fails early (size not a multiple of 4) must not pass
    // as the message a recycled element held before.
    const Bytes broken = bundleHeader (2) + element (text ("/x") + Bytes{0, 0, ',', 0, 0}) + Bytes{0};
    // The element claims 7 bytes, and the extra zero brings the whole packet to 28. The outer size
    // check therefore passes and the element's own check is the one that fails.
    EXPECT_EQ (bundle.parse (chars (broken), broken.size()), 26);
    EXPECT_TRUE (bundle.elements.empty());

    // Fills the bundle again after the failure, so that the shorter packet below has two earlier
    // elements to replace.
    ASSERT_EQ (bundle.parse (chars (first), first.size()), 0);
    const Bytes second = bundleHeader (3) + element (m2);
    ASSERT_EQ (bundle.parse (chars (second), second.size()), 0);
    std::vector<std::string> seen;
    bundle.forEachMessage ([&] (const OscMessage& m) { seen.push_back (m.address + ":" + m.arguments[0].print()); });
    // A leftover second element would appear here as another entry.
    EXPECT_EQ (seen, (std::vector<std::string>{"/n:1.000000"}));
    EXPECT_EQ (encode (bundle), second);
}

// A sender keeps its bundle and builds it again for each send: the bytes are
// those of a bundle made anew, whatever the kept messages held before (in a
// build or a parse), and the messages are the kept ones, not new allocations.
TEST (OscCodec, AKeptBundleBuiltAgainEncodesAsANewOne)
{
    // Message m gets m + 1 floats, and the addresses alternate in length, so reused messages
    // differ in size from one position to the next.
    const auto build = [] (OscBundle& bundle, uint64_t timeTag, int numMessages, float value)
    {
        bundle.clear();
        bundle.setTimeTag (timeTag);
        for (int m = 0; m < numMessages; ++m)
        {
            auto& message = bundle.addMessage (m % 2 == 0 ? "/sensors" : "/b");
            for (int i = 0; i <= m; ++i)
                message.addFloat (value + float (i));
        }
    };

    // The reference: the same build on a bundle with no past.
    const auto fresh = [&] (uint64_t timeTag, int numMessages, float value)
    {
        OscBundle bundle;
        build (bundle, timeTag, numMessages, value);
        return encode (bundle);
    };

    OscBundle kept;
    // Five is the largest count used, so the objects remembered below are enough for the later
    // builds.
    build (kept, 1, 5, 0.5f);
    EXPECT_EQ (encode (kept), fresh (1, 5, 0.5f));
    std::set<const OscContent*> firstMessages;
    for (const auto& element : kept.elements)
        firstMessages.insert (element.get());

    // The counts go 5, 3, 5, 0, 1. Returning to five shows that messages left over by a smaller
    // build are kept for later, and zero shows that this holds after an empty build too.
    for (const auto& [timeTag, numMessages, value] : {std::tuple (2ull, 3, 1.5f), std::tuple (3ull, 5, -2.0f),
                                                      std::tuple (4ull, 0, 0.0f), std::tuple (5ull, 1, 9.0f)})
    {
        SCOPED_TRACE (numMessages);
        build (kept, timeTag, numMessages, value);
        EXPECT_EQ (encode (kept), fresh (timeTag, numMessages, value));
        for (const auto& element : kept.elements)
            EXPECT_EQ (firstMessages.count (element.get()), 1u) << "a message was allocated again";
    }

    // Messages left by a parse carry other addresses, arguments and time tags.
    OscMessage wide ("/wide/address/of/some/length", "text");
    wide.addDouble (2.5);
    wide.addInt (7);
    // Parsing gives these messages the time tag 77, along with a longer address and arguments of
    // other types.
    const Bytes parsed = bundleHeader (77) + element (encode (wide)) + element (encode (wide));
    ASSERT_EQ (kept.parse (chars (parsed), parsed.size()), 0);
    build (kept, 6, 2, 3.0f);
    EXPECT_EQ (encode (kept), fresh (6, 2, 3.0f));
    // Needs its own check, because a message's time tag is not part of its encoded bytes: a
    // leftover 77 would pass the comparison above.
    for (const auto& element : kept.elements)
        EXPECT_EQ (element->getTimeTag(), 0u);
}
