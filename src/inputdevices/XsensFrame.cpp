/*
 * Converts between the suit streamer's datagrams and plain values. classify sorts a received
 * buffer by its length and leading text, and decodeRecords unpacks a frame into records whose
 * orientations stay in half precision until toQuaternion widens them through halfToFloat. Both
 * float conversions read constant tables, so calls share no mutable state. Integers on the wire
 * are little-endian and are assembled byte by byte, whatever the host's byte order or the buffer's
 * alignment.
 */
#include "inputdevices/XsensFrame.h"

#include <cstring>

namespace
{
// The conversion tables are built at compile time: several suits may have
// their receive threads convert at once, and a table built on first use
// would be written by one while another reads it.
struct HalfToFloatTables
{
    uint32_t mantissa[2048];
    uint32_t exponent[64];
    // Selects the half of mantissa to read: 0 for zeros and subnormals, 1024 for every other
    // exponent.
    uint16_t offset[64];
};

// Turns the subnormal mantissa i, worth i * 2^-24, into a normal float. Each left shift lowers the
// exponent by one; e wraps below zero and the final addition brings it back. i must not be 0, or
// the loop never ends. For i = 1, ten shifts leave 103 << 23, which is 2^-24.
constexpr uint32_t normalisedSubnormal (uint32_t i)
{
    uint32_t m = i << 13;
    uint32_t e = 0;
    while ((m & 0x00800000u) == 0)
    {
        e -= 0x00800000u;
        m <<= 1;
    }
    m &= ~0x00800000u;
    e += 0x38800000u;
    return m | e;
}

constexpr HalfToFloatTables makeHalfToFloatTables()
{
    HalfToFloatTables t{};
    t.mantissa[0] = 0;
    for (uint32_t i = 1; i < 1024; ++i)
        t.mantissa[i] = normalisedSubnormal (i);
    // 0x38000000 is 112 << 23, the difference between the exponent biases 127 and 15, so adding
    // the table's exponent rebiases the number.
    for (uint32_t i = 1024; i < 2048; ++i)
        t.mantissa[i] = 0x38000000u + ((i - 1024) << 13);

    t.exponent[0] = 0;
    for (uint32_t i = 1; i < 31; ++i)
        t.exponent[i] = i << 23;
    // 143 + 112 gives 255, the float exponent of infinity and NaN; 31 << 23 would yield a finite
    // number.
    t.exponent[31] = 0x47800000u;
    t.exponent[32] = 0x80000000u;
    for (uint32_t i = 33; i < 63; ++i)
        t.exponent[i] = 0x80000000u + ((i - 32) << 23);
    t.exponent[63] = 0xc7800000u;

    for (int i = 0; i < 64; ++i)
        t.offset[i] = (i == 0 || i == 32) ? 0 : 1024;
    return t;
}

struct FloatToHalfTables
{
    uint16_t base[512];
    uint8_t shift[512];
};

constexpr FloatToHalfTables makeFloatToHalfTables()
{
    FloatToHalfTables t{};
    for (int i = 0; i < 256; ++i)
    {
        const int e = i - 127;
        uint16_t base = 0;
        uint8_t shift = 24;

        if (e < -24)
        {
            base = 0;
            shift = 24;
        }
        else if (e < -14)
        {
            // The implicit leading one becomes an explicit mantissa bit: e = -15 gives base 0x0200
            // and shift 14, e = -24 gives base 0x0001.
            base = uint16_t (0x0400 >> (-e - 14));
            shift = uint8_t (-e - 1);
        }
        else if (e <= 15)
        {
            base = uint16_t ((e + 15) << 10);
            shift = 13;
        }
        else if (e < 128)
        {
            base = 0x7c00;
            shift = 24;
        }
        else
        {
            base = 0x7c00;
            // Unlike the overflow case above, this keeps the top ten mantissa bits, which carry a
            // NaN's payload.
            shift = 13;
        }

        t.base[i] = base;
        // Bit 8 of the index is the float's sign.
        t.base[i | 0x100] = uint16_t (base | 0x8000);
        t.shift[i] = shift;
        t.shift[i | 0x100] = shift;
    }
    return t;
}

constexpr HalfToFloatTables halfToFloatTables = makeHalfToFloatTables();
constexpr FloatToHalfTables floatToHalfTables = makeFloatToHalfTables();

uint16_t readUint16 (const uint8_t* p) noexcept
{
    return uint16_t (p[0] | (p[1] << 8));
}

uint32_t readUint32 (const uint8_t* p) noexcept
{
    return uint32_t (p[0]) | (uint32_t (p[1]) << 8) | (uint32_t (p[2]) << 16) | (uint32_t (p[3]) << 24);
}

float readFloat (const uint8_t* p) noexcept
{
    const uint32_t bits = readUint32 (p);
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

constexpr char handshakeText[] = "SimpleConnecting";
constexpr char replyText[] = "reply";
} // namespace

//==============================================================================
float halfToFloat (uint16_t half) noexcept
{
    const auto& t = halfToFloatTables;
    // For 0xc000 the index is 48, so 0x38000000 + 0x88000000 gives 0xc0000000, which is -2.0f.
    const uint32_t bits = t.mantissa[t.offset[half >> 10] + (half & 0x3ffu)] + t.exponent[half >> 10];
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

uint16_t floatToHalf (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    const uint32_t index = (bits >> 23) & 0x1ffu;
    const auto& t = floatToHalfTables;
    // 0.1f is 0x3dcccccd: index 123 gives base 0x2c00 and shift 13, the mantissa adds 0x266, and
    // the result is 0x2e66.
    return uint16_t (t.base[index] + ((bits & 0x007fffffu) >> t.shift[index]));
}

XsensQuaternion XsensQuaternion::operator* (const XsensQuaternion& b) const noexcept
{
    return {w * b.x + x * b.w + y * b.z - z * b.y, //
            w * b.y - x * b.z + y * b.w + z * b.x, //
            w * b.z + x * b.y - y * b.x + z * b.w, //
            w * b.w - x * b.x - y * b.y - z * b.z};
}

XsensHalfQuaternion XsensQuaternion::toHalf() const noexcept
{
    return {floatToHalf (x), floatToHalf (y), floatToHalf (z), floatToHalf (w)};
}

XsensQuaternion XsensHalfQuaternion::toQuaternion() const noexcept
{
    return {halfToFloat (x), halfToFloat (y), halfToFloat (z), halfToFloat (w)};
}

//==============================================================================
namespace XsensFrame
{
std::array<uint8_t, handshakeSize> makeHandshake() noexcept
{
    std::array<uint8_t, handshakeSize> bytes{};
    // Sixteen bytes leave out the text's terminator; the 0x01 takes its place.
    std::memcpy (bytes.data(), handshakeText, 16);
    bytes[16] = 0x01;
    bytes[17] = uint8_t (handshakePort & 0xff);
    bytes[18] = uint8_t ((handshakePort >> 8) & 0xff);
    bytes[19] = 0;
    bytes[20] = 0;
    return bytes;
}

Datagram classify (const uint8_t* data, size_t size) noexcept
{
    if (data == nullptr)
        return {};

    if (size == frameSize)
        return {DatagramKind::frame, 0};

    // The length test comes first so that the bytes up to 6 exist before they are read.
    if (size >= minimumReplySize && std::memcmp (data, replyText, 5) == 0)
        return {DatagramKind::reply, data[6]};

    return {};
}

bool decodeRecords (const uint8_t* data, size_t size, XsensSegmentRecord* records) noexcept
{
    if (data == nullptr || records == nullptr || size != frameSize)
        return false;

    static_assert (headerSize + numRecords * recordSize <= frameSize, "records lie inside the frame");

    for (int k = 0; k < numRecords; ++k)
    {
        // Record 0 starts at byte 8 and record 1 at byte 32; the last ends at 560, and the rest of
        // the frame is not read.
        const uint8_t* p = data + headerSize + size_t (k) * recordSize;
        auto& record = records[k];
        record.orientation = {readUint16 (p), readUint16 (p + 2), readUint16 (p + 4), readUint16 (p + 6)};
        record.position[0] = readFloat (p + 8);
        record.position[1] = readFloat (p + 12);
        record.position[2] = readFloat (p + 16);
        record.unused = -1; // the streamer's field is not used
    }
    return true;
}
} // namespace XsensFrame
