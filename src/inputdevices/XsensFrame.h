#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/** The suit streamer's wire format: the handshake this side broadcasts, the
    streamer's reply with its port offset, and the fixed-size frames that carry
    one record per body segment, orientations as IEEE 754 half-precision floats.

    Pure functions and plain records: any thread, no allocation. */
namespace XsensFrame
{
/** Frames are exactly this long; any other length is never read as one. */
constexpr size_t frameSize = 1376;
constexpr size_t headerSize = 8;
constexpr size_t recordSize = 24;
/** Records in a frame (segments 0 .. 22); the Jaw has none. */
constexpr int numRecords = 23;

constexpr size_t handshakeSize = 21;
constexpr int handshakePort = 9999;
/** The reply is at least this long; its port offset is byte 6. */
constexpr size_t minimumReplySize = 8;

/** The handshake datagram: "SimpleConnecting", 0x01, then int32 LE 9999. */
std::array<uint8_t, handshakeSize> makeHandshake() noexcept;

enum class DatagramKind
{
    frame,
    reply,
    ignored
};

struct Datagram
{
    DatagramKind kind = DatagramKind::ignored;
    int portOffset = 0; // a reply's byte 6, 0 .. 255
};

/** What a received datagram is. The length decides first: a frame-sized
    datagram is a frame whatever it holds. */
Datagram classify (const uint8_t* data, size_t size) noexcept;
} // namespace XsensFrame

/** IEEE 754 binary16 to binary32, exact for every input (signed zeros,
    subnormals, infinities, NaN payloads). A table lookup without branches. */
float halfToFloat (uint16_t half) noexcept;

/** binary32 to binary16 by truncation (no rounding); values beyond the half
    range become infinity. */
uint16_t floatToHalf (float value) noexcept;

struct XsensHalfQuaternion;

/** A quaternion with w the scalar part; products are Hamilton products. */
struct XsensQuaternion
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    XsensQuaternion conjugate() const noexcept { return {-x, -y, -z, w}; }
    XsensQuaternion operator* (const XsensQuaternion& b) const noexcept;
    XsensHalfQuaternion toHalf() const noexcept;
};

struct XsensHalfQuaternion
{
    uint16_t x = 0, y = 0, z = 0, w = 0x3c00; // (0, 0, 0, 1)

    XsensQuaternion toQuaternion() const noexcept;
};

/** One segment's record of a frame, decoded. */
struct XsensSegmentRecord
{
    XsensHalfQuaternion orientation;
    float position[3] = {0.0f, 0.0f, 0.0f};
    int32_t unused = -1;
};

namespace XsensFrame
{
/** Decodes the 23 records of a frame-sized datagram into records; false, and
    records untouched, for any other size. */
bool decodeRecords (const uint8_t* data, size_t size, XsensSegmentRecord* records) noexcept;
} // namespace XsensFrame
