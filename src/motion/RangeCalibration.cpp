/*
 * Scales sensor frames by a table of per-channel ranges that is learned from the frames themselves
 * or restored from text. start() only files a request; the next process() call takes it up, clears
 * the table and widens the ranges until a second start() ends the calibration. The atomic state
 * carries these requests between threads, while the spin lock guards the table.
 */
#include "motion/RangeCalibration.h"

#include "motion/ByteBlock.h"

#include <cmath>

namespace
{
constexpr int bytesPerChannel = 16;

float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}
} // namespace

float RangeCalibration::finishChannel (Channel& channel) noexcept
{
    channel.offset = channel.min;
    // Equal bounds divide by zero, and the infinity becomes scale 0. A channel fed 2, 4 and 3 ends
    // with min 2, max 4 and scale 0.5, so 3 maps to 0.5.
    channel.scale = finiteOrZero (1.0f / (channel.max - channel.min));
    return channel.scale;
}

float RangeCalibration::map (const Channel& channel, float value) noexcept
{
    // A huge scale (a channel that stayed at 0) must not overflow into infinity either.
    return finiteOrZero ((value - channel.offset) * channel.scale);
}

void RangeCalibration::process (juce::Array<float>& values)
{
    // Done before the lock is taken, because adding entries may allocate.
    while (values.size() < numChannels)
        values.add (0.0f);

    const juce::SpinLock::ScopedLockType lock (channelLock);

    // Only a pending request is exchanged, so the table is cleared once per calibration, on its
    // first frame.
    int expected = startRequested;
    if (state.compare_exchange_strong (expected, calibrating))
        channels.fill (Channel());

    if (state.load() == calibrating)
    {
        for (int i = 0; i < numChannels; ++i)
        {
            auto& channel = channels[(size_t) i];
            const float v = values.getReference (i);

            if (v < channel.min)
                channel.min = v;
            else if (v > channel.max)
                channel.max = v;

            finishChannel (channel);
            values.getReference (i) = map (channel, v);
        }
        return;
    }

    for (int i = 0; i < numChannels; ++i)
        values.getReference (i) = map (channels[(size_t) i], values.getReference (i));
}

int RangeCalibration::start()
{
    int previous = state.load();

    for (;;)
    {
        // A request already pending stays as it is. When the exchange fails, previous receives the
        // actual state and the choice is made again from that.
        const int next = (previous == idle || previous == finished) ? startRequested
                         : previous == calibrating                  ? finished
                                                                    : previous;
        if (next == previous || state.compare_exchange_weak (previous, next))
            return previous;
    }
}

int RangeCalibration::cancelStart()
{
    int expected = startRequested;
    state.compare_exchange_strong (expected, idle);
    // A failed exchange has put the actual state into expected; a successful one leaves
    // startRequested there. Both are the previous state.
    return expected;
}

RangeCalibration::Channel RangeCalibration::getChannel (int index) const
{
    const juce::SpinLock::ScopedLockType lock (channelLock);
    return channels[(size_t) juce::jlimit (0, numChannels - 1, index)];
}

juce::String RangeCalibration::getState() const
{
    std::array<Channel, numChannels> copy;
    {
        const juce::SpinLock::ScopedLockType lock (channelLock);
        copy = channels;
    }

    juce::MemoryOutputStream out; // writes floats little-endian
    for (const auto& channel : copy)
    {
        // restoreState() reads the fields in this same order.
        out.writeFloat (channel.scale);
        out.writeFloat (channel.offset);
        out.writeFloat (channel.min);
        out.writeFloat (channel.max);
    }

    return out.getMemoryBlock().toBase64Encoding();
}

void RangeCalibration::restoreState (const juce::String& text)
{
    // Going idle first stops a running calibration and drops a pending request, so no later frame
    // widens the restored ranges.
    state.exchange (idle);

    juce::MemoryBlock block;
    ByteBlock::fromBase64Text (text, block); // what does not decode reads as 0

    std::array<Channel, numChannels> restored;
    for (int i = 0; i < numChannels; ++i)
    {
        // Channel 2 starts at byte 32, with its offset at 36, min at 40 and max at 44.
        const int base = i * bytesPerChannel;
        auto& channel = restored[(size_t) i];
        channel.scale = finiteOrZero (ByteBlock::readFloat (block, base));
        channel.offset = ByteBlock::readFloat (block, base + 4);
        channel.min = ByteBlock::readFloat (block, base + 8);
        channel.max = ByteBlock::readFloat (block, base + 12);
    }

    {
        const juce::SpinLock::ScopedLockType lock (channelLock);
        channels = restored;
    }

    state.exchange (finished);
}
