#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

/** Big-endian reads and writes and 4-byte alignment of the OSC wire format. */
namespace OscWire
{

inline constexpr size_t padded (size_t n) noexcept
{
    return (n + 3) & ~size_t (3);
}

/** Bytes taken by a NUL-terminated string of the given length: at least one NUL. */
inline constexpr size_t paddedString (size_t length) noexcept
{
    return padded (length + 1);
}

inline uint32_t read32 (const char* p) noexcept
{
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return (uint32_t (b[0]) << 24) | (uint32_t (b[1]) << 16) | (uint32_t (b[2]) << 8) | uint32_t (b[3]);
}

inline uint64_t read64 (const char* p) noexcept
{
    return (uint64_t (read32 (p)) << 32) | read32 (p + 4);
}

inline void write32 (char* p, uint32_t v) noexcept
{
    p[0] = char (v >> 24);
    p[1] = char (v >> 16);
    p[2] = char (v >> 8);
    p[3] = char (v);
}

inline void write64 (char* p, uint64_t v) noexcept
{
    write32 (p, uint32_t (v >> 32));
    write32 (p + 4, uint32_t (v));
}

/** Copies a string and NUL-pads it to its padded size. */
inline void writeString (char* p, const char* text, size_t length) noexcept
{
    const size_t total = paddedString (length);
    std::memcpy (p, text, length);
    std::memset (p + length, 0, total - length);
}

} // namespace OscWire
