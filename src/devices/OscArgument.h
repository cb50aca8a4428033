#pragma once

#include "devices/OscWire.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

/** One typed argument of an OscMessage (a value record, copied freely).

    Only the payload of the argument's own type is ever set: a setter resets
    the others, so a typed read of an argument of another type yields 0 (or
    an empty text or blob) instead of stale or uninitialised bytes. 'T', 'F',
    'N', 'I', '[' and ']' carry no payload; an argument without a type (no
    setter called) occupies no bytes. */
class OscArgument
{
public:
    OscArgument() = default;

    void setInt (int32_t value);
    void setFloat (float value);
    void setString (const std::string& text);
    void setSymbol (const std::string& text);
    /** Appends the bytes to the blob (a new blob unless this already is one). */
    void setBlob (const char* data, size_t size);
    void setInt64 (int64_t value);
    void setTimeTag (uint64_t value);
    void setDouble (double value);
    void setChar (char value);
    /** Red in bits 31..24, green 23..16, blue 15..8, alpha 7..0. */
    void setRgba (uint32_t value);
    /** Port id in bits 31..24, status 23..16, data 1 in 15..8, data 2 in 7..0. */
    void setMidi (uint32_t value);
    void setBool (bool value);
    void setNil();
    void setInfinitum();
    void setArrayBegin();
    void setArrayEnd();

    /** The type tag, 0 when no setter was called. */
    char getType() const noexcept { return type; }

    int32_t getInt() const noexcept { return int32_t (uint32_t (bitsIf ('i'))); }
    float getFloat() const noexcept { return asFloat (uint32_t (bitsIf ('f'))); }
    const std::string& getString() const noexcept { return text; }
    const std::vector<char>& getBlob() const noexcept { return blob; }
    int64_t getInt64() const noexcept { return int64_t (bitsIf ('h')); }
    uint64_t getTimeTag() const noexcept { return bitsIf ('t'); }
    double getDouble() const noexcept { return asDouble (bitsIf ('d')); }
    char getChar() const noexcept { return char (bitsIf ('c')); }
    uint32_t getRgba() const noexcept { return uint32_t (bitsIf ('r')); }
    uint32_t getMidi() const noexcept { return uint32_t (bitsIf ('m')); }

    bool isBool() const noexcept { return type == 'T' || type == 'F'; }
    bool isTrue() const noexcept { return type == 'T'; }
    bool isInt() const noexcept { return type == 'i'; }
    bool isString() const noexcept { return type == 's'; }
    bool isTimeTag() const noexcept { return type == 't'; }

    /** Bytes on the wire. */
    size_t getSize() const noexcept;

    /** Writes the argument; 0 (nothing written) when it does not fit. */
    size_t encode (char* destination, size_t capacity) const noexcept;

    /** The text form: "true", "inf", "blob[0x01,0xff]", "'A'", "midi[portID=1,...]"... */
    std::string print() const;

    /** Whether the codec knows how to carry this type tag. */
    static bool isKnownType (char typeTag) noexcept;

private:
    friend class OscMessage;

    void reset (char newType) noexcept
    {
        type = newType;
        text.clear();
        blob.clear();
        bits = 0;
    }

    void setBits (char newType, uint64_t bits) noexcept;
    uint64_t bitsIf (char expectedType) const noexcept { return type == expectedType ? bits : 0; }

    static float asFloat (uint32_t raw) noexcept
    {
        float value;
        std::memcpy (&value, &raw, sizeof value);
        return value;
    }

    static double asDouble (uint64_t raw) noexcept
    {
        double value;
        std::memcpy (&value, &raw, sizeof value);
        return value;
    }

    char type = 0;
    std::string text;
    std::vector<char> blob;
    uint64_t bits = 0; // the numeric payload ('f' and 'd' as their IEEE bits)
};

inline size_t OscArgument::getSize() const noexcept
{
    switch (type)
    {
        case 's':
        case 'S':
            return OscWire::paddedString (text.size());
        case 'b':
            return 4 + OscWire::padded (blob.size());
        case 'i':
        case 'f':
        case 'm':
        case 'r':
        case 'c':
            return 4;
        case 'h':
        case 't':
        case 'd':
            return 8;
        default:
            return 0;
    }
}
