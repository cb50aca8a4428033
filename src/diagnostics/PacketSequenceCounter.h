#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/** Counts the gaps between the sequence numbers of received packets.
    Threads: addSequenceNumber on the receiving thread only; takeDivergence
    from any thread (the connection analyser's once-a-second sample). */
class PacketSequenceCounter
{
public:
    static constexpr int historySize = 512;

    /** Stores the number and returns its gap to the previous one: number -
        previous - 1, so 0 for the next number in turn, -1 for a repeat, and
        negative for one that arrives late. The first number (while the last
        one is still 0) has no gap. Numbers wrap around modulo 2^64. The
        absolute gap is added to the divergence total. */
    int64_t addSequenceNumber (uint64_t number) noexcept;

    /** Returns the divergence total since the last call and resets it to 0. */
    int takeDivergence() noexcept { return divergence.exchange (0, std::memory_order_relaxed); }

    uint64_t getLastNumber() const noexcept { return lastNumber; }
    int getNumStored() const noexcept { return count; }

    /** Stored number k counted from the oldest (k = getNumStored() - 1 is the newest). */
    uint64_t getStored (int k) const noexcept;

private:
    uint64_t lastNumber = 0;
    std::array<uint64_t, historySize> history{};
    int writeIndex = 0;
    int count = 0;
    std::atomic<int> divergence{0};
};
