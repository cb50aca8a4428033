#pragma once

#include <cstddef>
#include <cstdint>

/** An OSC 1.0 packet: a message (OscMessage) or a bundle (OscBundle).

    The codec is plain C++ (no JUCE) so that it can be fuzzed on its own.
    Time tags are carried as plain numbers: nothing is scheduled. A message
    never writes its time tag to the wire; it records the time tag of the
    bundle that carried it (0 for a message received alone).

    Not thread-safe; one packet belongs to one thread at a time. */
class OscContent
{
public:
    virtual ~OscContent() = default;

    /** '/' for a message, '#' for a bundle. */
    virtual int getTypeChar() const = 0;
    virtual bool isEmpty() const = 0;
    virtual bool isValid() const = 0;
    virtual void clear() = 0;

    /** The number of bytes encode() writes. */
    virtual size_t getSize() const = 0;

    /** Writes the packet; stops at the first part that does not fit the
        capacity and returns the number of bytes written. */
    virtual size_t encode (char* destination, size_t capacity) const = 0;

    /** Reads a packet; 0 on success, else one of the codes below. */
    virtual int parse (const char* data, size_t size) = 0;

    uint64_t getTimeTag() const noexcept { return timeTag; }
    void setTimeTag (uint64_t newTimeTag) noexcept { timeTag = newTimeTag; }

    /** Parse results. */
    enum ParseResult
    {
        parsedOk = 0,
        sizeNotMultipleOfFour = 2,
        emptyData = 5,
        notAMessage = 6,
        messageTooShort = 11,
        addressNotTerminated = 13,
        noTypeTags = 14,
        typeTagsNotTerminated = 16,
        argumentBeyondData = 17, // also an element beyond a bundle's data, or an empty string argument
        bundleTooShort = 22,
        notABundle = 24,
        badBundleText = 25,
        badBundleElement = 26,
        noRoomForElementSize = 27
    };

protected:
    OscContent() = default;
    OscContent (const OscContent&) = default;
    OscContent& operator= (const OscContent&) = default;

    uint64_t timeTag = 0;
};
