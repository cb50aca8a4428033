/*
 * Checks that WakeSignal ends a wait on a notify made before or during it, and that a wait without
 * one runs out and returns false. The single-wake cases measure elapsed time on a steady clock, so
 * that a wake-up can be told from a time-out. The last case runs several producers against one
 * consumer to catch a notify lost between taking work and going to sleep.
 */
#include "platform/WakeSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using zarvin::platform::WakeSignal;

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int64_t aMinuteUs = 60'000'000;
// Far longer than a wake-up needs on a busy machine, yet well below the minute a missed one would
// take.
constexpr auto generousBound = std::chrono::seconds (20);
} // namespace

TEST (WakeSignal, ANotifyMadeBeforeTheWaitIsKeptForIt)
{
    WakeSignal signal;
    signal.notify();
    signal.notify(); // wake-ups do not add up

    const auto start = Clock::now();
    EXPECT_TRUE (signal.wait (aMinuteUs));
    EXPECT_LT (Clock::now() - start, generousBound);
    // The first wait used up both notifies, so nothing is left for this one.
    EXPECT_FALSE (signal.wait (0));
}

TEST (WakeSignal, WaitEndsAfterItsTimeWithoutANotify)
{
    WakeSignal signal;
    const auto start = Clock::now();
    EXPECT_FALSE (signal.wait (20'000));
    // 15 ms against the 20 ms asked for leaves room for timer rounding.
    EXPECT_GE (Clock::now() - start, std::chrono::milliseconds (15));
    EXPECT_FALSE (signal.wait (0));
}

TEST (WakeSignal, ANotifyFromAnotherThreadWakesTheSleeper)
{
    WakeSignal signal;
    std::atomic<bool> waiting{false};
    std::atomic<bool> woken{false};

    std::thread waiter (
        [&]
        {
            waiting = true;
            woken = signal.wait (aMinuteUs);
        });

    // The flag is set just before the wait, so the other thread may not be asleep yet when this
    // loop ends.
    while (!waiting)
        std::this_thread::yield();

    const auto start = Clock::now();
    signal.notify(); // before or during the sleep: either way it ends the wait
    waiter.join();

    EXPECT_TRUE (woken.load());
    EXPECT_LT (Clock::now() - start, generousBound);
}

TEST (WakeSignal, NoWorkIsLeftBehindWhileTheWaiterSleeps)
{
    // Producers add work and notify; the waiter takes all there is, then
    // sleeps for up to a minute. A lost wake-up leaves work behind a sleep
    // that only the time limit ends.
    WakeSignal signal;
    std::atomic<int> waiting{0};
    constexpr int producers = 3;
    constexpr int itemsEach = 20000;
    std::atomic<int> taken{0};
    int timeOuts = 0;

    std::thread consumer (
        [&]
        {
            const auto giveUp = Clock::now() + generousBound;

            while (taken.load() < producers * itemsEach && Clock::now() < giveUp)
            {
                // Taking the count and clearing it is one atomic step; an item added right after
                // it stays for the next round.
                taken += waiting.exchange (0);

                // The total is checked again before sleeping: once the last item is taken, no
                // further notify need come, and a needless 5 s wait would count as a time-out.
                if (taken.load() < producers * itemsEach && !signal.wait (5'000'000))
                    ++timeOuts;
            }
        });

    std::vector<std::thread> threads;

    for (int p = 0; p < producers; ++p)
        threads.emplace_back (
            [&, p]
            {
                for (int i = 0; i < itemsEach; ++i)
                {
                    // The item is added before the notify. The other way round, the consumer could
                    // wake, find nothing and sleep again with the item left behind.
                    ++waiting;
                    signal.notify();

                    // Short pauses let the consumer catch up and really sleep; adding p makes the
                    // producers pause at different items.
                    if ((i + p) % 64 == 0)
                        std::this_thread::sleep_for (std::chrono::microseconds (50));
                }
            });

    for (auto& t : threads)
        t.join();

    consumer.join();
    EXPECT_EQ (taken.load(), producers * itemsEach);
    EXPECT_EQ (timeOuts, 0);
}
