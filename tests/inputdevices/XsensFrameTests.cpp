// The suit's wire format: half-precision floats, the handshake, which
// datagrams are replies and frames, and how a frame's records are read.

#include "FakeXsensSuit.h"
#include "inputdevices/XsensFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace zarvin::test;

namespace
{
// Comparing bits tells 0.0 from -0.0, which == treats as equal, and lets NaNs be compared, which
// == never finds equal. Copying with memcpy avoids the undefined behaviour of reading a float
// through an integer pointer.
uint32_t bitsOf (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

/** binary16 to binary32 from the standard's definition, without tables. */
uint32_t referenceHalfBits (uint16_t half)
{
    // Moves the sign from bit 15 to bit 31. It is kept apart from the magnitude to the end, so
    // that zero can carry it too.
    const uint32_t sign = uint32_t (half >> 15) << 31;
    const int exponent = (half >> 10) & 0x1f;
    const uint32_t mantissa = half & 0x3ffu;

    // The shift by 13 is the difference between the 23 and 10 mantissa bits: 0x7e00 has mantissa
    // 0x200, which becomes 0x400000 and gives 0x7fc00000.
    if (exponent == 0x1f)
        return sign | 0x7f800000u | (mantissa << 13); // infinity, or NaN keeping its payload

    // Subnormals have no implicit leading bit and count in steps of 2^-24. Normal values add it as
    // 1024: 0x3555 has exponent 13 and mantissa 341, so (1024 + 341) * 2^-12 = 0.333251953125.
    const double magnitude =
        exponent == 0 ? std::ldexp ((double) mantissa, -24) : std::ldexp (1024.0 + mantissa, exponent - 25);
    return sign | (bitsOf ((float) magnitude) & 0x7fffffffu);
}
} // namespace

// Each expected value is exactly representable as a float, so the comparison is made on bits and
// allows no tolerance.
TEST (HalfFloat, EdgeValuesConvertExactly)
{
    struct Case
    {
        uint16_t half;
        float expected;
    };
    const Case cases[] = {
        {0x0000, 0.0f},
        {0x0001, std::ldexp (1.0f, -24)},           // smallest subnormal
        {0x03ff, 1023.0f * std::ldexp (1.0f, -24)}, // largest subnormal
        {0x0400, std::ldexp (1.0f, -14)},           // smallest normal
        {0x3555, 0.333251953125f},
        {0x3c00, 1.0f},
        {0x39a8, 0.70703125f},
        {0xc000, -2.0f},
        {0x7bff, 65504.0f},
        {0xfbff, -65504.0f},
        {0x7c00, std::numeric_limits<float>::infinity()},
        {0xfc00, -std::numeric_limits<float>::infinity()},
    };

    for (const auto& c : cases)
    {
        // Names the half in hexadecimal when a case fails, as the table writes it.
        SCOPED_TRACE (testing::Message() << std::hex << c.half);
        EXPECT_EQ (bitsOf (halfToFloat (c.half)), bitsOf (c.expected));
    }

    EXPECT_EQ (bitsOf (halfToFloat (0x8000)), 0x80000000u); // negative zero keeps its sign
    EXPECT_TRUE (std::signbit (halfToFloat (0x8000)));
    EXPECT_TRUE (std::isnan (halfToFloat (0x7e00)));
    EXPECT_EQ (bitsOf (halfToFloat (0x7e00)), 0x7fc00000u);
    // Mantissa 1 moves to 1 << 13 = 0x2000. The quiet bit stays clear, so a conversion that quiets
    // NaNs would fail here.
    EXPECT_EQ (bitsOf (halfToFloat (0xfc01)), 0xff802000u); // a signalling NaN keeps sign and payload
}

TEST (HalfFloat, EveryHalfConvertsAsTheStandardDefinesAndTruncatesBackToItself)
{
    // The counter is wider than the half on purpose: a uint16_t would wrap from 0xffff to 0 and
    // the loop would not end.
    for (uint32_t h = 0; h <= 0xffff; ++h)
    {
        const auto half = uint16_t (h);
        const float value = halfToFloat (half);
        ASSERT_EQ (bitsOf (value), referenceHalfBits (half)) << std::hex << h;
        // A float holds each half exactly, so truncating loses nothing and the round trip must
        // return the same bits, NaN payloads included.
        ASSERT_EQ (floatToHalf (value), half) << std::hex << h;
    }
}

// Excess mantissa bits are cut off, not rounded. 65535 therefore stays at 65504, the largest
// finite half, where rounding to nearest would give infinity; 65536 needs an exponent the format
// lacks and does become infinity.
TEST (HalfFloat, FloatToHalfTruncatesAndSaturates)
{
    struct Case
    {
        float value;
        uint16_t expected;
    };
    const Case cases[] = {
        {1.0f, 0x3c00},
        {std::nextafter (2.0f, 0.0f), 0x3fff}, // just below 2 truncates to the largest half below 2
        {-1.5f, 0xbe00},
        {65504.0f, 0x7bff},
        {65535.0f, 0x7bff}, // no rounding up
        {65536.0f, 0x7c00}, // beyond the range: infinity
        {1.0e30f, 0x7c00},
        {-1.0e30f, 0xfc00},
        {std::ldexp (1.0f, -25), 0x0000}, // below the smallest subnormal
        {std::ldexp (3.0f, -24), 0x0003},
        {std::numeric_limits<float>::infinity(), 0x7c00},
        {-0.0f, 0x8000},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (floatToHalf (c.value), c.expected);
    }

    // The four components are exact in half precision, so the way back can be compared with
    // EXPECT_EQ. They all differ, which would reveal swapped fields.
    const auto q = XsensQuaternion{0.5f, -0.25f, 2.0f, 1.0f}.toHalf();
    EXPECT_EQ (q.x, 0x3800);
    EXPECT_EQ (q.y, 0xb400);
    EXPECT_EQ (q.z, 0x4000);
    EXPECT_EQ (q.w, 0x3c00);
    const auto back = q.toQuaternion();
    EXPECT_EQ (back.x, 0.5f);
    EXPECT_EQ (back.y, -0.25f);
    EXPECT_EQ (back.z, 2.0f);
    EXPECT_EQ (back.w, 1.0f);
}

TEST (XsensQuaternion, ProductsAreHamiltonProductsAndTheConjugateNegatesTheVector)
{
    // Components are given as x, y, z, w with the scalar last, so each of these is a pure unit
    // vector.
    const XsensQuaternion i{1, 0, 0, 0}, j{0, 1, 0, 0}, k{0, 0, 1, 0};
    const auto ij = i * j;
    EXPECT_EQ (ij.x, 0.0f);
    EXPECT_EQ (ij.y, 0.0f);
    EXPECT_EQ (ij.z, 1.0f); // i j = k
    EXPECT_EQ (ij.w, 0.0f);
    const auto ji = j * i;
    EXPECT_EQ (ji.z, -1.0f); // j i = -k
    const auto kk = k * k;
    EXPECT_EQ (kk.w, -1.0f);

    // No component is zero and the two vectors are not parallel, so a wrong sign or swapped
    // operands change the result. Worked out, the product is x = -4.5, y = 1, z = 17.5, w = 10.
    const XsensQuaternion a{1, 2, 3, 4}, b{-2, 0.5f, 1, 3};
    const auto ab = a * b;
    EXPECT_FLOAT_EQ (ab.w, 4 * 3 - 1 * -2 - 2 * 0.5f - 3 * 1);
    EXPECT_FLOAT_EQ (ab.x, 4 * -2 + 1 * 3 + 2 * 1 - 3 * 0.5f);
    EXPECT_FLOAT_EQ (ab.y, 4 * 0.5f - 1 * 1 + 2 * 3 + 3 * -2);
    EXPECT_FLOAT_EQ (ab.z, 4 * 1 + 1 * 0.5f - 2 * -2 + 3 * 3);

    const auto c = a.conjugate();
    EXPECT_EQ (c.x, -1.0f);
    EXPECT_EQ (c.y, -2.0f);
    EXPECT_EQ (c.z, -3.0f);
    EXPECT_EQ (c.w, 4.0f);
}

// Sixteen letters without a terminating zero, then five further bytes. Comparing whole vectors
// checks length and content together.
TEST (XsensFrame, TheHandshakeIsTwentyOneBytes)
{
    const auto bytes = XsensFrame::makeHandshake();
    const std::vector<uint8_t> expected{'S', 'i', 'm', 'p', 'l', 'e',  'C',  'o',  'n',  'n', 'e',
                                        'c', 't', 'i', 'n', 'g', 0x01, 0x0f, 0x27, 0x00, 0x00};
    EXPECT_EQ (std::vector<uint8_t> (bytes.begin(), bytes.end()), expected);
}

// A datagram of exactly 1376 bytes is a frame whatever it contains. At another length it is a
// reply if it begins with the text "reply" and has at least 8 bytes, otherwise it is ignored and
// its offset stays 0. The offset 255 row shows that the byte is read as unsigned.
TEST (XsensFrame, TheLengthDecidesFirstThenTheReplyText)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        XsensFrame::DatagramKind kind;
        int offset;
    };

    // Pads with 0x55 up to the given size, so the wrong-text case is long enough to be a reply and
    // is turned down for its text alone.
    auto sized = [] (std::vector<uint8_t> start, size_t size)
    {
        start.resize (size, 0x55);
        return start;
    };
    const auto reply = [] (int offset, size_t size) { return FakeXsensSuit::makeReply (offset, size); };
    using K = XsensFrame::DatagramKind;

    const Case cases[] = {
        {"frame of zeros", std::vector<uint8_t> (1376, 0), K::frame, 0},
        {"frame that starts with reply", reply (5, 1376), K::frame, 0},
        {"one byte short", std::vector<uint8_t> (1375, 0), K::ignored, 0},
        {"one byte long", std::vector<uint8_t> (1377, 0), K::ignored, 0},
        {"long reply", reply (5, 1377), K::reply, 5},
        {"reply of 8", reply (5, 8), K::reply, 5},
        {"reply of 7", reply (5, 7), K::ignored, 0},
        {"reply offset 255", reply (255, 8), K::reply, 255},
        {"reply offset 0", reply (0, 64), K::reply, 0},
        {"not a reply", sized ({'r', 'e', 'p', 'l', 'Y'}, 8), K::ignored, 0},
        {"the handshake itself",
         []
         {
             // The handshake is held in a variable so that begin and end come from the same
             // object; two separate calls would give iterators of two temporaries.
             const auto h = XsensFrame::makeHandshake();
             return std::vector<uint8_t> (h.begin(), h.end());
         }(),
         K::ignored, 0},
        {"single byte", {0x72}, K::ignored, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto datagram = XsensFrame::classify (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (datagram.kind, c.kind);
        EXPECT_EQ (datagram.portOffset, c.offset);
    }

    // The size alone would make this a frame, so the null pointer has to be noticed first.
    EXPECT_EQ (XsensFrame::classify (nullptr, 1376).kind, K::ignored);
}

TEST (XsensFrame, RecordsAreReadLittleEndianFromByteEightAndNothingElseMatters)
{
    SuitFrame frame;
    for (size_t k = 0; k < frame.records.size(); ++k)
    {
        auto& r = frame.records[k];
        // Every component has its own range and changes with k, so swapped bytes, fields or
        // records show. The last one runs from infinity into NaNs, which must arrive as raw bits.
        r.orientation = {uint16_t (0x3000 + k), uint16_t (0xb000 + k), uint16_t (0x0001 + k), uint16_t (0x7c00 + k)};
        r.position = {float (k) + 0.5f, -float (k), 1.0e6f * float (k)};
        r.trailer = int32_t (k);
    }

    XsensSegmentRecord first[XsensFrame::numRecords], second[XsensFrame::numRecords];
    const auto bytes = frame.encode();
    ASSERT_TRUE (XsensFrame::decodeRecords (bytes.data(), bytes.size(), first));

    for (size_t k = 0; k < frame.records.size(); ++k)
    {
        SCOPED_TRACE (k);
        const auto& r = frame.records[k];
        EXPECT_EQ (first[k].orientation.x, r.orientation[0]);
        EXPECT_EQ (first[k].orientation.y, r.orientation[1]);
        EXPECT_EQ (first[k].orientation.z, r.orientation[2]);
        EXPECT_EQ (first[k].orientation.w, r.orientation[3]);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ (bitsOf (first[k].position[i]), bitsOf (r.position[i]));
        // The encoded trailer holds k, so finding the default -1 proves that decoding left the
        // field alone.
        EXPECT_EQ (first[k].unused, -1); // the trailing field is not read
    }

    // Another header and other bytes after the records decode the same.
    SuitFrame changed = frame;
    changed.header = {1, 2, 3, 4, 5, 6, 7, 8};
    changed.tailFill = 0xee;
    const auto other = changed.encode();
    // Makes sure the two datagrams really differ; otherwise the comparison below would pass
    // without testing anything.
    ASSERT_NE (other, bytes);
    ASSERT_TRUE (XsensFrame::decodeRecords (other.data(), other.size(), second));
    EXPECT_EQ (std::memcmp (first, second, sizeof first), 0);
}

TEST (XsensFrame, OnlyAFrameSizedDatagramIsDecoded)
{
    XsensSegmentRecord records[XsensFrame::numRecords];
    // As long as the largest size tried, so each size passed below stays within the buffer.
    const std::vector<uint8_t> bytes (2000, 0x11);

    for (size_t size : {size_t (0), size_t (8), size_t (567), size_t (1375), size_t (1377), size_t (2000)})
    {
        SCOPED_TRACE (size);
        EXPECT_FALSE (XsensFrame::decodeRecords (bytes.data(), size, records));
        // The same array is used for every size, so a partial write by any refused call would
        // still be visible in the checks that follow.
        EXPECT_EQ (records[22].orientation.w, 0x3c00); // untouched defaults
        EXPECT_EQ (records[22].position[0], 0.0f);
        EXPECT_EQ (records[22].unused, -1);
    }

    EXPECT_FALSE (XsensFrame::decodeRecords (nullptr, 1376, records));
    EXPECT_TRUE (XsensFrame::decodeRecords (bytes.data(), 1376, records));
    // Both bytes of the half are 0x11, so this shows that record 22 was filled but says nothing
    // about byte order, which the test before covers.
    EXPECT_EQ (records[22].orientation.w, 0x1111);
}
