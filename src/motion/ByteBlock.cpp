#include "motion/ByteBlock.h"

bool ByteBlock::fromBase64Text (const juce::String& text, juce::MemoryBlock& block)
{
    block.reset();

    const int dot = text.indexOfChar ('.');
    if (dot < 0)
        return false;

    const auto countText = text.substring (0, dot).trim();
    if (countText.isEmpty() || !countText.containsOnly ("0123456789") || countText.length() > 12)
        return false;

    // Each character after the dot carries six bits.
    const auto count = countText.getLargeIntValue();
    const auto capacity = ((int64_t) (text.length() - dot - 1) * 6 + 7) / 8;
    if (count > capacity)
        return false;

    return block.fromBase64Encoding (text);
}

void ByteBlock::copyZeroFilled (const juce::MemoryBlock& block, int64_t offset, void* destination,
                                size_t numBytes) noexcept
{
    auto* out = static_cast<char*> (destination);
    const auto size = (int64_t) block.getSize();

    for (size_t i = 0; i < numBytes; ++i)
    {
        const auto at = offset + (int64_t) i;
        out[i] = (at >= 0 && at < size) ? static_cast<const char*> (block.getData())[at] : 0;
    }
}

int32_t ByteBlock::readInt32 (const juce::MemoryBlock& block, int64_t offset) noexcept
{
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
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
