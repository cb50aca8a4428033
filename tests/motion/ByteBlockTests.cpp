/*
 * Checks that ByteBlock refuses malformed base64 text and reads little-endian 32-bit values at any
 * offset, with zeros for bytes outside the block.
 */
#include "motion/ByteBlock.h"

#include <gtest/gtest.h>

TEST (ByteBlock, Base64TextIsBoundedByItsCharacters)
{
    juce::MemoryBlock original ("abcdefgh", 8);
    const auto valid = original.toBase64Encoding();

    // The number before the dot is the size in bytes, and each character after it carries 6 bits.
    // Three characters give 18 bits, which reach into a third byte but not a fourth.
    const std::vector<std::pair<juce::String, bool>> cases = {
        {valid, true},
        {"0.", true},
        {"", false},
        {"abc", false},
        {".AAAA", false},
        {"-1.AAAA", false},
        {"3.AAA", true},  // 18 bits: the third byte is partly zero-filled
        {"4.AAA", false}, // more bytes than the characters can carry
        {"2000000000.AAAA", false},
        {"99999999999999999999.AA", false},
        {"1e3.AAAA", false},
    };

    for (const auto& [text, accepted] : cases)
    {
        // Starts with old content to show that refused text empties the block.
        juce::MemoryBlock block ("leftover", 8);
        EXPECT_EQ (ByteBlock::fromBase64Text (text, block), accepted) << text;
        if (!accepted)
        {
            EXPECT_EQ (block.getSize(), 0u) << text;
        }
    }

    juce::MemoryBlock decoded;
    ASSERT_TRUE (ByteBlock::fromBase64Text (valid, decoded));
    EXPECT_EQ (decoded, original);
}

TEST (ByteBlock, ReadsOutsideTheBlockGiveZero)
{
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x80, 0x3f};
    const juce::MemoryBlock block (bytes, sizeof (bytes));

    // Offset 6 reads 80 3f 00 00, and offset -2 reads 00 00 01 02.
    const std::vector<std::pair<int64_t, int32_t>> cases = {
        {0, 0x04030201}, {4, 0x3f800000},  {6, 0x3f80}, {8, 0},
        {1000, 0},       {-2, 0x02010000}, {-100, 0},   {(int64_t) 1 << 40, 0},
    };

    for (auto [offset, value] : cases)
        EXPECT_EQ (ByteBlock::readInt32 (block, offset), value) << offset;

    EXPECT_EQ (ByteBlock::readFloat (block, 4), 1.0f);
    EXPECT_EQ (ByteBlock::readInt32 (juce::MemoryBlock(), 0), 0);
}
