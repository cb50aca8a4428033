#pragma once

#include "devices/OscArgument.h"
#include "devices/OscContent.h"

#include <string>
#include <vector>

/** An OSC message: an address and its typed arguments, in wire order.

    Narrower than OSC 1.0 on receipt: the type-tag string is required, an
    empty string argument fails the parse, an unknown type tag yields an
    argument without type (and one "Unrecognised Type Tag!" line on the
    standard output per message), and bytes after the last argument are
    ignored. Readers use `address` and `arguments` directly. */
class OscMessage : public OscContent
{
public:
    OscMessage() = default;
    /** Takes the address only when it begins with '/'. */
    explicit OscMessage (const char* address);
    OscMessage (const char* address, const std::string& text);
    OscMessage (const char* address, const char* text);
    OscMessage (const char* address, bool value);
    /** Parses the data; callers test isValid(). */
    OscMessage (const char* data, size_t size);

    OscMessage (const OscMessage&) = default;
    OscMessage& operator= (const OscMessage&) = default;
    OscMessage (OscMessage&&) noexcept = default;
    OscMessage& operator= (OscMessage&&) noexcept = default;

    /** 6 (and no change) when the text does not begin with '/'; else appends it to the address. */
    int setAddress (const char* text);

    void addInt (int32_t value);
    void addFloat (float value);
    void addDouble (double value);
    void addString (const std::string& text);
    void addString (const char* text);
    void addBool (bool value);

    int getTypeChar() const override { return '/'; }
    bool isEmpty() const override { return address.empty() && arguments.empty(); }
    bool isValid() const override { return !address.empty() && address[0] == '/'; }
    /** Empties address and arguments; the time tag stays. */
    void clear() override;
    size_t getSize() const override;
    size_t encode (char* destination, size_t capacity) const override;
    int parse (const char* data, size_t size) override;

    std::string address;
    std::vector<OscArgument> arguments;

private:
    /** Writes what fits of the message into a buffer too small for all of it. */
    size_t encodePartly (char* destination, size_t capacity) const;
};
