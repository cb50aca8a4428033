/*
 * Builds, writes and reads OSC messages. The constructors and add functions fill the address and
 * the arguments; getSize, encode and parse share one layout: the address, a type-tag string opened
 * by ',', then the argument data, with each part filled up to a multiple of 4 bytes. encode tries
 * a single pass and starts over in encodePartly when the buffer is too small or an argument has no
 * type. parse checks lengths against the remaining data as it goes, and once it has begun to scan
 * the address a failure empties the message.
 */
#include "devices/OscMessage.h"

#include "devices/OscWire.h"

#include <cstdio>
#include <cstring>

// Text that does not begin with '/' is dropped: the address stays empty and isValid() is false
// until setAddress() supplies one.
OscMessage::OscMessage (const char* newAddress)
{
    if (newAddress != nullptr && newAddress[0] == '/')
        address = newAddress;
}

OscMessage::OscMessage (const char* newAddress, const std::string& text)
    : OscMessage (newAddress)
{
    addString (text);
}

// Without this overload a string literal would pick the bool constructor, because pointer to bool
// is a standard conversion and ranks before the user-defined one to std::string.
OscMessage::OscMessage (const char* newAddress, const char* text)
    : OscMessage (newAddress)
{
    addString (text);
}

OscMessage::OscMessage (const char* newAddress, bool value)
    : OscMessage (newAddress)
{
    addBool (value);
}

OscMessage::OscMessage (const char* data, size_t size)
{
    parse (data, size);
}

int OscMessage::setAddress (const char* text)
{
    if (text == nullptr || text[0] != '/')
        return notAMessage;

    // With "/a" already there, "/b" makes it "/a/b"; on an empty address this sets the whole
    // address.
    address += text;
    return parsedOk;
}

void OscMessage::addInt (int32_t value)
{
    arguments.emplace_back().setInt (value);
}
void OscMessage::addFloat (float value)
{
    arguments.emplace_back().setFloat (value);
}
void OscMessage::addDouble (double value)
{
    arguments.emplace_back().setDouble (value);
}
void OscMessage::addString (const std::string& text)
{
    arguments.emplace_back().setString (text);
}
void OscMessage::addString (const char* text)
{
    // Null becomes an empty string argument, a kind that parse() refuses on receipt.
    arguments.emplace_back().setString (text != nullptr ? text : "");
}
void OscMessage::addBool (bool value)
{
    arguments.emplace_back().setBool (value);
}

void OscMessage::clear()
{
    address.clear();
    arguments.clear();
}

namespace
{
// Addresses and type tags are short: a plain loop beats a call to memchr.
inline const char* findByte (const char* p, const char* end, char wanted)
{
    for (; p < end; ++p)
        if (*p == wanted)
            return p;
    return nullptr;
}

// Arguments without a type have no tag: a NUL in the type-tag string would
// cut it short for the receiver.
size_t countTypedArguments (const std::vector<OscArgument>& arguments)
{
    size_t count = 0;
    for (const auto& argument : arguments)
        count += argument.getType() != 0 ? 1 : 0;
    return count;
}
} // namespace

size_t OscMessage::getSize() const
{
    // The 2 extra bytes are the ',' and the closing NUL: three typed arguments take 3 + 2 = 5
    // bytes, padded to 8.
    size_t size = OscWire::paddedString (address.size()) + OscWire::padded (countTypedArguments (arguments) + 2);
    for (const auto& argument : arguments)
        size += argument.getSize();
    return size;
}

// Each fallback restarts at destination and returns its own count, so what this pass has already
// written does not matter when it gives up midway.
size_t OscMessage::encode (char* destination, size_t capacity) const
{
    if (destination == nullptr)
        return 0;

    // The usual case, every argument typed and a buffer the whole message
    // fits in: tags and arguments written straight into it in one pass. Any
    // other message is left to the checked path.
    const size_t addressSize = OscWire::paddedString (address.size());
    // Untyped arguments are counted here too, which can only make the size too large; case 0 below
    // hands such a message to encodePartly, which counts the typed ones.
    const size_t tagsSize = OscWire::padded (arguments.size() + 2);
    if (capacity < addressSize + tagsSize)
        return encodePartly (destination, capacity);

    OscWire::writeString (destination, address.data(), address.size());
    char* tag = destination + addressSize;
    // With two arguments the ',', both tags and the NUL share a single word, the one at out - 4.
    // It must therefore be zeroed before the ',' and the tags are written, or they would be wiped.
    char* out = tag + tagsSize;
    const char* const end = destination + capacity;
    // The last word of the tags holds their NUL and padding.
    OscWire::write32 (out - 4, 0);
    *tag++ = ',';

    for (const auto& argument : arguments)
    {
        switch (argument.type)
        {
            case 'i':
            case 'f':
            case 'm':
            case 'r':
            case 'c':
                if (end - out < 4)
                    return encodePartly (destination, capacity);
                OscWire::write32 (out, uint32_t (argument.bits));
                out += 4;
                break;
            case 'h':
            case 't':
            case 'd':
                if (end - out < 8)
                    return encodePartly (destination, capacity);
                OscWire::write64 (out, argument.bits);
                out += 8;
                break;
            case 's':
            case 'S':
            case 'b':
            {
                const size_t size = argument.getSize();
                if (size_t (end - out) < size)
                    return encodePartly (destination, capacity);
                argument.encode (out, size);
                out += size;
                break;
            }
            // An untyped argument writes no tag, so the tag string may need less room than was
            // reserved and the argument data would begin at the wrong offset.
            case 0:
                return encodePartly (destination, capacity);
            default: // the tags without payload
                break;
        }
        *tag++ = argument.type;
    }
    return size_t (out - destination);
}

// Writes whole parts in order: address, complete tag string, then one argument after another until
// one does not fit. A result below getSize() means a truncated packet: "/a" with one int needs 12
// bytes, and a capacity of 8 yields the address and tags only and returns 8.
size_t OscMessage::encodePartly (char* destination, size_t capacity) const
{
    size_t written = 0;
    const size_t addressSize = OscWire::paddedString (address.size());
    if (capacity < addressSize)
        return 0;
    OscWire::writeString (destination, address.data(), address.size());
    written += addressSize;

    const size_t tagsSize = OscWire::padded (countTypedArguments (arguments) + 2);
    if (capacity - written < tagsSize)
        return written;
    char* tag = destination + written;
    std::memset (tag, 0, tagsSize);
    *tag++ = ',';
    for (const auto& argument : arguments)
        if (argument.getType() != 0)
            *tag++ = argument.getType();
    written += tagsSize;

    for (const auto& argument : arguments)
    {
        const size_t size = argument.getSize();
        // An argument that does not fit is left out of the count, so the result ends at the last
        // complete argument.
        if (argument.encode (destination + written, capacity - written) != size)
            return written;
        written += size;
    }
    return written;
}

// The checks ahead of the fail lambda return with the message unchanged, while later failures
// empty it. A caller that reuses a message must clear it first or test the result, or it may see
// the previous contents. The time tag is not touched either way.
int OscMessage::parse (const char* data, size_t size)
{
    if (data == nullptr || size == 0)
        return emptyData;
    if (size % 4 != 0)
        return sizeNotMultipleOfFour;
    // The shortest message is 4 bytes of address and 4 bytes of tag string, a ',' with its NUL and
    // padding.
    if (size < 8)
        return messageTooShort;
    if (data[0] != '/')
        return notAMessage;

    const auto fail = [this] (int code)
    {
        clear();
        return code;
    };

    const char* const end = data + size;
    const char* const addressEnd = findByte (data, end, 0);
    if (addressEnd == nullptr)
        return fail (addressNotTerminated);

    // The bytes between the address's NUL and the ',' are not checked.
    const char* const comma = findByte (addressEnd, end, ',');
    if (comma == nullptr)
        return fail (noTypeTags);

    const char* const tags = comma + 1;
    const char* const tagsEnd = findByte (tags, end, 0);
    if (tagsEnd == nullptr)
        return fail (typeTagsNotTerminated);

    // The first multiple of 4 after the type tags' NUL (never beyond the data:
    // the NUL lies within it and the size is a multiple of 4).
    size_t position = size_t (tagsEnd - data) / 4 * 4 + 4;
    // For the address "/a" and the tags ",i" the NUL is at index 6, so position is 6 / 4 * 4 + 4 =
    // 8. It may equal size, as in a message without argument data.
    if (position > size)
        return fail (argumentBeyondData);

    // Arguments already in the message are reused in place: a message that
    // parses datagram after datagram allocates nothing once warmed up.
    address.assign (data, size_t (addressEnd - data));
    arguments.resize (size_t (tagsEnd - tags));

    bool unknownTypeSeen = false;
    for (const char* tag = tags; tag < tagsEnd; ++tag)
    {
        const size_t remaining = size - position;
        const char* const p = data + position;
        OscArgument& argument = arguments[size_t (tag - tags)];
        // The element may still hold a value from an earlier parse. Resetting it first also leaves
        // the argument without a type when its tag is unknown.
        argument.reset (0);

        switch (*tag)
        {
            // These tags are the whole argument, so position stays where it is for the next one.
            case 'T':
            case 'F':
            case 'N':
            case 'I':
            case '[':
            case ']':
                argument.type = *tag;
                break;

            case 's':
            case 'S':
            {
                const auto* nul = static_cast<const char*> (std::memchr (p, 0, remaining));
                if (nul == nullptr || nul == p)
                    return fail (argumentBeyondData);
                const size_t length = size_t (nul - p);
                const size_t total = OscWire::paddedString (length);
                if (total > remaining)
                    return fail (argumentBeyondData);
                argument.type = *tag;
                argument.text.assign (p, length);
                position += total;
                break;
            }

            case 'b':
            {
                if (remaining < 4)
                    return fail (argumentBeyondData);
                // Bound the count by what is left before anything is allocated.
                const uint64_t count = OscWire::read32 (p);
                // A blob of 5 bytes needs 8 after its count word. The count is held in 64 bits so
                // that adding 3 to 0xFFFFFFFF cannot wrap and pass the test, and the check above
                // keeps remaining - 4 from going below zero.
                if ((count + 3) / 4 * 4 > remaining - 4)
                    return fail (argumentBeyondData);
                argument.type = 'b';
                argument.blob.assign (p + 4, p + 4 + count);
                position += 4 + OscWire::padded (size_t (count));
                break;
            }

            case 'i':
            case 'f':
            case 'm':
            case 'r':
                if (remaining < 4)
                    return fail (argumentBeyondData);
                argument.type = *tag;
                // The raw bit pattern is kept for all four types; a float is not converted here,
                // and encode() writes the same 32 bits back.
                argument.bits = OscWire::read32 (p);
                position += 4;
                break;

            case 'c':
                if (remaining < 4)
                    return fail (argumentBeyondData);
                argument.type = 'c';
                // The character is the last byte of its big-endian word; the other three bytes are
                // ignored.
                argument.bits = uint8_t (p[3]);
                position += 4;
                break;

            case 'h':
            case 't':
            case 'd':
                if (remaining < 8)
                    return fail (argumentBeyondData);
                argument.type = *tag;
                argument.bits = OscWire::read64 (p);
                position += 8;
                break;

            // The argument keeps its place in the list, so indices still match the tag string. As
            // position does not move, the next tag reads from the same offset, and the parse still
            // succeeds.
            default:
                unknownTypeSeen = true; // an argument without type, no data read
                break;
        }
    }

    // Once per message, so that a hostile datagram cannot flood the output.
    if (unknownTypeSeen)
        std::puts ("Unrecognised Type Tag!");

    return parsedOk;
}
