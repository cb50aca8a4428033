/*
 * Tests the gap and loss counting over a stream of packet numbers. Each test feeds numbers to a
 * fresh counter, whose return value is the gap to the number before, while the sizes of those gaps
 * add up until takeDivergence hands over the sum and starts again from zero. The remaining tests
 * cover sums too large for an int, the ring of stored numbers, and a second thread taking the sum
 * while packets are still being counted.
 */
#include "diagnostics/PacketSequenceCounter.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace
{
constexpr auto maxU64 = std::numeric_limits<uint64_t>::max();
constexpr auto maxInt = std::numeric_limits<int>::max();
} // namespace

TEST (PacketSequenceCounter, GapsAndDivergenceOfSequences)
{
    struct Case
    {
        const char* what;
        std::vector<uint64_t> numbers;
        std::vector<int64_t> gaps;
        int divergence;
    };

    // A gap is the number minus the previous one minus 1, and the divergence adds up absolute
    // gaps. For 5, 8, 6, 9 the gaps are 0, 2, -3 and 2, so a late packet does not cancel the loss
    // before it: the sum is 7.
    const Case cases[] = {
        {"in turn", {1, 2, 3, 4}, {0, 0, 0, 0}, 0},
        {"first number has no gap", {1000}, {0}, 0},
        {"lost packets", {10, 11, 14, 15}, {0, 0, 2, 0}, 2},
        {"repeated packet", {5, 6, 6, 7}, {0, 0, -1, 0}, 1},
        {"late packet", {5, 8, 6, 9}, {0, 2, -3, 2}, 7},
        {"wrap-around", {maxU64 - 1, maxU64, 0, 1}, {0, 0, 0, 0}, 0},
        {"loss across wrap-around", {maxU64 - 1, 1}, {0, 2}, 2},
        {"zero as first number", {0, 1, 2}, {0, 0, 0}, 0},
    };

    for (const auto& c : cases)
    {
        PacketSequenceCounter counter;
        for (size_t i = 0; i < c.numbers.size(); ++i)
            EXPECT_EQ (counter.addSequenceNumber (c.numbers[i]), c.gaps[i]) << c.what << " #" << i;

        EXPECT_EQ (counter.takeDivergence(), c.divergence) << c.what;
        EXPECT_EQ (counter.takeDivergence(), 0) << c.what;
        EXPECT_EQ (counter.getLastNumber(), c.numbers.back()) << c.what;
    }
}

TEST (PacketSequenceCounter, FarJumpsSaturateInsteadOfOverflowing)
{
    struct Case
    {
        uint64_t from, to;
        int64_t gap;
        int divergence;
    };
    const Case cases[] = {
        {1, 1 + (1ull << 32) + 1, int64_t (1ull << 32), maxInt}, // would truncate to 0
        {1, 1 + (1ull << 31) + 1, int64_t (1ull << 31), maxInt}, // would be INT_MIN
        {1ull << 40, 1, 1 - (int64_t (1) << 40) - 1, maxInt},
        {1, 102, 100, 100},
    };

    for (const auto& c : cases)
    {
        PacketSequenceCounter counter;
        counter.addSequenceNumber (c.from);
        EXPECT_EQ (counter.addSequenceNumber (c.to), c.gap) << c.from << " -> " << c.to;
        EXPECT_EQ (counter.takeDivergence(), c.divergence) << c.from << " -> " << c.to;
    }

    // Two far jumps in one sum: the second must leave it at the limit, not push it past into a
    // negative number.
    PacketSequenceCounter counter;
    counter.addSequenceNumber (1);
    counter.addSequenceNumber (1ull << 40);
    counter.addSequenceNumber (1);
    EXPECT_EQ (counter.takeDivergence(), maxInt);
}

TEST (PacketSequenceCounter, RingKeepsTheLast512Numbers)
{
    PacketSequenceCounter counter;
    EXPECT_EQ (counter.getNumStored(), 0);

    for (uint64_t n = 1; n <= 3; ++n)
        counter.addSequenceNumber (n);
    EXPECT_EQ (counter.getNumStored(), 3);
    EXPECT_EQ (counter.getStored (0), 1u);
    EXPECT_EQ (counter.getStored (2), 3u);

    for (uint64_t n = 4; n <= 600; ++n)
        counter.addSequenceNumber (n);
    EXPECT_EQ (counter.getNumStored(), 512);
    // Of 600 numbers the oldest 88 are overwritten, so index 0 holds 89. An index past the stored
    // ones reads as 0.
    EXPECT_EQ (counter.getStored (0), 600u - 511u);
    EXPECT_EQ (counter.getStored (511), 600u);
    EXPECT_EQ (counter.getStored (512), 0u);
}

TEST (PacketSequenceCounter, DivergenceTakenWhileTheReceiverCountsLosesNothing)
{
    PacketSequenceCounter counter;
    constexpr uint64_t packets = 20000;
    std::atomic<bool> done{false};

    std::thread receiver (
        [&]
        {
            for (uint64_t n = 1; n <= packets; ++n)
                counter.addSequenceNumber (n * 2); // every other packet lost
            done = true;
        });

    long long total = 0;
    while (!done)
    {
        total += counter.takeDivergence();
        std::this_thread::yield();
    }
    receiver.join();
    // Picks up what was counted between the loop's last take and the end of the thread.
    total += counter.takeDivergence();

    // The numbers run 2, 4, 6 and so on: each but the first has a gap of 1, which makes 19999.
    EXPECT_EQ (total, (long long) packets - 1);
}
