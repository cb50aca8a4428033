/*
 * Stores one typed OSC value, writes it in wire form and renders it as text. Setters drop the
 * payload of a previous type and keep numbers as raw bits in one 64-bit field, so encode can copy
 * them out by width alone. Strings and blobs have containers of their own. The type tag steers the
 * rest: getSize, encode and print each switch on it and have to agree.
 */
#include "devices/OscArgument.h"

#include "devices/OscWire.h"

#include <cstdio>
#include <cstring>

namespace
{
uint32_t floatBits (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

uint64_t doubleBits (double value) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

std::string formatDouble (double value)
{
    char buffer[400]; // "%f" of the largest double has 309 digits before the point
    const int length = std::snprintf (buffer, sizeof buffer, "%f", value);
    // The longest finite result, the negative largest double, takes 1 + 309 + 1 + 6 characters
    // plus the terminator, 318 bytes, so length stays below the buffer size. A negative length
    // means formatting failed and gives an empty text.
    return std::string (buffer, length > 0 ? size_t (length) : 0);
}
} // namespace

void OscArgument::setBits (char newType, uint64_t newBits) noexcept
{
    // reset zeroes bits, so it has to run before the assignment.
    reset (newType);
    bits = newBits;
}

void OscArgument::setInt (int32_t value)
{
    setBits ('i', uint32_t (value));
}
void OscArgument::setFloat (float value)
{
    setBits ('f', floatBits (value));
}
void OscArgument::setInt64 (int64_t value)
{
    setBits ('h', uint64_t (value));
}
void OscArgument::setTimeTag (uint64_t value)
{
    setBits ('t', value);
}
void OscArgument::setDouble (double value)
{
    setBits ('d', doubleBits (value));
}
void OscArgument::setChar (char value)
{
    // The cast keeps the upper bits zero where char is signed: 0xE9 goes out as 00 00 00 E9
    // instead of FF FF FF E9.
    setBits ('c', uint8_t (value));
}
void OscArgument::setRgba (uint32_t value)
{
    setBits ('r', value);
}
void OscArgument::setMidi (uint32_t value)
{
    setBits ('m', value);
}
void OscArgument::setBool (bool value)
{
    // The tag itself is the value, so getSize gives 0 and encode writes nothing.
    reset (value ? 'T' : 'F');
}
void OscArgument::setNil()
{
    reset ('N');
}
void OscArgument::setInfinitum()
{
    reset ('I');
}
void OscArgument::setArrayBegin()
{
    reset ('[');
}
void OscArgument::setArrayEnd()
{
    reset (']');
}

void OscArgument::setString (const std::string& newText)
{
    reset ('s');
    text = newText;
}

void OscArgument::setSymbol (const std::string& newText)
{
    reset ('S');
    text = newText;
}

void OscArgument::setBlob (const char* data, size_t size)
{
    // An existing blob keeps its bytes, so a payload can arrive in pieces. Null or empty data
    // still turns an argument of another type into an empty blob.
    if (type != 'b')
        reset ('b');

    if (data != nullptr && size > 0)
        blob.insert (blob.end(), data, data + size);
}

// Lists the tags the setters can produce. A new tag also needs its width in getSize and a case in
// encode and print.
bool OscArgument::isKnownType (char typeTag) noexcept
{
    switch (typeTag)
    {
        case 's':
        case 'S':
        case 'b':
        case 'i':
        case 'f':
        case 'm':
        case 'r':
        case 'c':
        case 'h':
        case 't':
        case 'd':
        case 'T':
        case 'F':
        case 'N':
        case 'I':
        case '[':
        case ']':
            return true;
        default:
            return false;
    }
}

size_t OscArgument::encode (char* destination, size_t capacity) const noexcept
{
    const size_t size = getSize();
    // Tags without a payload, such as 'T', return 0 here as well, so a caller recognises a failure
    // by comparing the result with getSize.
    if (size == 0 || destination == nullptr || capacity < size)
        return 0;

    switch (type)
    {
        case 's':
        case 'S':
            OscWire::writeString (destination, text.data(), text.size());
            break;
        case 'b':
            OscWire::write32 (destination, uint32_t (blob.size()));
            if (!blob.empty())
                std::memcpy (destination + 4, blob.data(), blob.size());
            // Zeroes the padding up to a multiple of four: a 5-byte blob has size 4 + 8 = 12,
            // which leaves 12 - 4 - 5 = 3 bytes.
            std::memset (destination + 4 + blob.size(), 0, size - 4 - blob.size());
            break;
        case 'i':
        case 'f':
        case 'm':
        case 'r':
        case 'c':
            OscWire::write32 (destination, uint32_t (bits));
            break;
        // Writes eight bytes, so a four-byte tag missing from the cases above would run past the
        // size checked at the start.
        default: // 'h', 't', 'd'
            OscWire::write64 (destination, bits);
            break;
    }
    return size;
}

std::string OscArgument::print() const
{
    switch (type)
    {
        case 'T':
            return "true";
        case 'F':
            return "false";
        case 'I':
            return "inf";
        case 'N':
            return "Nil";
        case '[':
            return "[";
        case ']':
            return "]";
        case 's':
        case 'S':
            return text;
        case 'c':
            return std::string ("'") + getChar() + "'";
        case 'f':
            return formatDouble (getFloat());
        case 'd':
            return formatDouble (getDouble());
        case 'h':
            return std::to_string (getInt64());
        case 't':
            return std::to_string (getTimeTag());
        case 'i':
            return std::to_string (getInt());
        case 'b':
        {
            static const char* const hex = "0123456789abcdef";
            std::string result = "blob[";
            for (size_t i = 0; i < blob.size(); ++i)
            {
                // Unsigned, because where char is signed a byte such as 0xff would give a negative
                // index into hex.
                const auto byte = uint8_t (blob[i]);
                if (i > 0)
                    result += ',';
                result += "0x";
                result += hex[byte >> 4];
                result += hex[byte & 15];
            }
            return result + "]";
        }
        case 'm':
        {
            // One byte per field from the top: 0x01903C7F prints portID=1, status=144, data1=60,
            // data2=127.
            const auto v = getMidi();
            return "midi[portID=" + std::to_string (v >> 24) + ",status=" + std::to_string ((v >> 16) & 255) +
                   ",data1=" + std::to_string ((v >> 8) & 255) + ",data2=" + std::to_string (v & 255) + "]";
        }
        case 'r':
        {
            const auto v = getRgba();
            return "rgba[" + std::to_string (v >> 24) + "," + std::to_string ((v >> 16) & 255) + "," +
                   std::to_string ((v >> 8) & 255) + "," + std::to_string (v & 255) + "]";
        }
        default:
            return {};
    }
}
