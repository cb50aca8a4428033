#pragma once

#include <juce_core/juce_core.h>

/** Bounded reading of the byte blocks that model objects keep as JUCE base-64 text (calibrations,
    posture example blocks).

    juce::MemoryBlock::fromBase64Encoding allocates whatever byte count the text claims, and
    juce::MemoryBlock::copyTo must not start beyond the block's end; these helpers check both, so a
    damaged or hostile text can neither crash nor allocate more than its own length implies.
*/
struct ByteBlock
{
    /** Decodes JUCE's base-64 form ("count.characters"). Fails, leaving the block empty, when there is
        no '.', or when the count is negative or larger than the characters can carry. */
    static bool fromBase64Text (const juce::String& text, juce::MemoryBlock& block);

    /** Little-endian reads at any offset; bytes outside the block read as 0. */
    static int32_t readInt32 (const juce::MemoryBlock& block, int64_t offset) noexcept;
    static float readFloat (const juce::MemoryBlock& block, int64_t offset) noexcept;

    /** Copies up to numBytes from offset; the bytes outside the block come out as 0. */
    static void copyZeroFilled (const juce::MemoryBlock& block, int64_t offset, void* destination,
                                size_t numBytes) noexcept;
};
