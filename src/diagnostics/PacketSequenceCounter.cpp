#include "diagnostics/PacketSequenceCounter.h"

#include <cstddef>
#include <limits>

int64_t PacketSequenceCounter::addSequenceNumber (uint64_t number) noexcept
{
    history[(std::size_t) writeIndex] = number;
    writeIndex = (writeIndex + 1) % historySize;
    if (count < historySize)
        ++count;

    const auto previous = lastNumber == 0 ? number - 1 : lastNumber;

    // Unsigned difference read as signed: wrap-around of the counter gives 0,
    // a repeat -1 and a late packet a small negative gap.
    const auto gap = (int64_t) (number - previous - 1);
    lastNumber = number;

    // A far jump (a restarted sender) must not overflow the total: each gap
    // and the total saturate at the largest int.
    constexpr auto intMax = (uint64_t) std::numeric_limits<int>::max();
    const auto magnitude = gap < 0 ? (uint64_t) 0 - (uint64_t) gap : (uint64_t) gap;
    const auto step = (int) (magnitude < intMax ? magnitude : intMax);

    auto total = divergence.load (std::memory_order_relaxed);
    while (!divergence.compare_exchange_weak (
        total, total > std::numeric_limits<int>::max() - step ? std::numeric_limits<int>::max() : total + step,
        std::memory_order_relaxed))
    {
    }

    return gap;
}

uint64_t PacketSequenceCounter::getStored (int k) const noexcept
{
    if (k < 0 || k >= count)
        return 0;

    const auto oldest = count < historySize ? 0 : writeIndex;
    return history[(std::size_t) ((oldest + k) % historySize)];
}
