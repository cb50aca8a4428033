#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

/** Checks of outside bytes before they become a juce::String: JUCE sizes some
    copies of UTF-8 text by decoding it and then copies bytes up to the real
    NUL, so malformed text can be copied past the end of its block. Stateless;
    any thread. */
namespace Utf8Text
{
/** Well-formed UTF-8 (no overlong forms, no surrogates, nothing above
    U+10FFFF, no sequence cut short) without a NUL byte. */
bool isWellFormed (const void* data, size_t size) noexcept;

/** The text of the bytes when they are well-formed; otherwise nothing. */
std::optional<juce::String> decode (const void* data, size_t size);

/** The same for bytes held in a std::string (an OSC string argument, a serial
    line): never hand those to juce::String's own constructors. */
std::optional<juce::String> decode (const std::string& bytes);
} // namespace Utf8Text
