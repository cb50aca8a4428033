#include "core/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

// Bytes from outside become text only when every character is whole and
// encoded in its one shortest form: anything else once let a copy run past
// the end of its block.
TEST (Utf8Text, OnlyWellFormedBytesBecomeText)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool wellFormed;
    };

    const Case cases[] = {
        {"empty", "", true},
        {"ASCII", "NGIMU 1234", true},
        {"two-byte character", "caf\xc3\xa9", true},
        {"three-byte character", "\xe2\x82\xac", true},
        {"four-byte character", "\xf0\x9f\x8e\xb5", true},
        {"highest code point", "\xf4\x8f\xbf\xbf", true},
        {"NUL byte", std::string ("a\0b", 3), false},
        {"overlong NUL then more", "\xc0\x80" + std::string (64, 'A'), false},
        {"overlong two-byte form", "\xc1\xbf", false},
        {"overlong three-byte form", "\xe0\x9f\xbf", false},
        {"overlong four-byte form", "\xf0\x8f\xbf\xbf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"lead byte past F4", "\xf5\x80\x80\x80", false},
        {"lone continuation byte", "a\x80", false},
        {"character cut short at the end", "abc\xe2\x82", false},
        {"continuation byte missing inside",
         "\xe2"
         "a\xac",
         false},
        {"invalid byte FF", "127.0.0.1\xff", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (Utf8Text::isWellFormed (c.bytes.data(), c.bytes.size()), c.wellFormed);

        const auto text = Utf8Text::decode (c.bytes);
        ASSERT_EQ (text.has_value(), c.wellFormed);

        if (text)
            EXPECT_EQ (text->toStdString(), c.bytes);
    }
}

// The length given is the whole text: bytes past it are never read, and a NUL
// inside it is refused rather than cutting the text short.
TEST (Utf8Text, OnlyTheGivenLengthIsRead)
{
    const char bytes[] = {'a', 'b', '\xc3', '\xa9', '\xff'};

    EXPECT_EQ (Utf8Text::decode (bytes, 4).value_or ("none"), juce::String::fromUTF8 ("ab\xc3\xa9"));
    EXPECT_FALSE (Utf8Text::decode (bytes, 5).has_value());
    EXPECT_FALSE (Utf8Text::decode (bytes, 3).has_value());
}
