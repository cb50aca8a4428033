/*
 * Turns base-64 text into a block and reads little-endian numbers out of it, with both number
 * readers going through copyZeroFilled so that one bounds check serves them.
 */
#include "motion/ByteBlock.h"

#include "core/XmlReader.h"

bool ByteBlock::fromBase64Text (const juce::String& text, juce::MemoryBlock& block)
{
    return XmlReader::decodeBase64 (text, block);
}

void ByteBlock::copyZeroFilled (const juce::MemoryBlock& block, int64_t offset, void* destination,
                                size_t numBytes) noexcept
{
    auto* out = static_cast<char*> (destination);
    const auto size = (int64_t) block.getSize();

    for (size_t i = 0; i < numBytes; ++i)
    {
        // Computed as signed 64-bit, so a negative offset fails the test instead of wrapping to a
        // huge index.
        const auto at = offset + (int64_t) i;
        out[i] = (at >= 0 && at < size) ? static_cast<const char*> (block.getData())[at] : 0;
    }
}

int32_t ByteBlock::readInt32 (const juce::MemoryBlock& block, int64_t offset) noexcept
{
    // At two bytes before the end, the low half comes from the block and the high half is 0.
    uint32_t bits = 0;
    copyZeroFilled (block, offset, &bits, sizeof (bits));
    return (int32_t) juce::ByteOrder::swapIfBigEndian (bits);
}

float ByteBlock::readFloat (const juce::MemoryBlock& block, int64_t offset) noexcept
{
    uint32_t bits = 0;
    copyZeroFilled (block, offset, &bits, sizeof (bits));
    bits = juce::ByteOrder::swapIfBigEndian (bits);
    float value;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
