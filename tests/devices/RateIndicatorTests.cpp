/*
 * Checks how counted events become rates. countEvent() adds to a channel, and update() divides
 * what has gathered by the elapsed seconds, starts the counts again and writes the result to a
 * ring of 256 values; the sum over the channels has a ring of its own. The tests pass the elapsed
 * time in, so no clock affects the results. The last test counts on a second thread while the
 * first one updates.
 */
#include "devices/RateIndicator.h"

#include <gtest/gtest.h>

#include <thread>

TEST (RateIndicator, UnnamedChannelsAreNumberedFromOne)
{
    RateIndicator indicator (3);
    EXPECT_EQ (indicator.getChannelNames(), juce::StringArray ({"Rate 1", "Rate 2", "Rate 3"}));
}

TEST (RateIndicator, GivenNamesAreKept)
{
    RateIndicator indicator (2, {"Flex Sensors", "IMU"});
    EXPECT_EQ (indicator.getChannelNames(), juce::StringArray ({"Flex Sensors", "IMU"}));
    EXPECT_EQ (indicator.getRate (0), 0.0f);
    EXPECT_EQ (indicator.getTotalRate(), 0.0f);
}

TEST (RateIndicator, RatesAreCountsOverElapsedTime)
{
    struct Case
    {
        int counts0, counts1;
        double seconds;
        float rate0, rate1;
    };
    // For example, 101 events in 1.01 seconds give 100 per second, and 7 in the same time give
    // 6.930693.
    const Case cases[] = {
        {50, 0, 1.0, 50.0f, 0.0f}, {50, 100, 1.0, 50.0f, 100.0f},     {50, 100, 0.5, 100.0f, 200.0f},
        {0, 0, 1.0, 0.0f, 0.0f},   {101, 7, 1.01, 100.0f, 6.930693f},
    };

    for (const auto& c : cases)
    {
        RateIndicator indicator (2);
        for (int i = 0; i < c.counts0; ++i)
            indicator.countEvent (0);
        for (int i = 0; i < c.counts1; ++i)
            indicator.countEvent (1);
        indicator.update (c.seconds);

        EXPECT_FLOAT_EQ (indicator.getRate (0), c.rate0) << c.counts0 << " in " << c.seconds;
        EXPECT_FLOAT_EQ (indicator.getRate (1), c.rate1) << c.counts1 << " in " << c.seconds;
        EXPECT_FLOAT_EQ (indicator.getTotalRate(), c.rate0 + c.rate1);
        EXPECT_FLOAT_EQ (indicator.getTotalHistory().values[0], c.rate0 + c.rate1);
        // The position is the slot to be written next: the first value went to slot 0, so it now
        // stands at 1.
        EXPECT_EQ (indicator.getTotalHistory().position, 1);
    }
}

TEST (RateIndicator, QuietSecondAfterBusyOneGivesZero)
{
    RateIndicator indicator (1);
    for (int i = 0; i < 50; ++i)
        indicator.countEvent (0);
    indicator.update (1.0);
    // Nothing was counted since the previous call, so a 0 is recorded; the old rate must not
    // linger.
    indicator.update (1.0);

    EXPECT_FLOAT_EQ (indicator.getRateHistory (0).values[0], 50.0f);
    EXPECT_FLOAT_EQ (indicator.getRateHistory (0).values[1], 0.0f);
    EXPECT_EQ (indicator.getRate (0), 0.0f);
    EXPECT_EQ (indicator.getTotalRate(), 0.0f);
}

TEST (RateIndicator, ZeroElapsedTimeKeepsCountsForTheNextSecond)
{
    RateIndicator indicator (1);
    for (int i = 0; i < 10; ++i)
        indicator.countEvent (0);

    // No time has passed, so there is nothing to divide by. The 10 events stay counted and give a
    // rate of 10 at the next update over one second.
    indicator.update (0.0);
    EXPECT_EQ (indicator.getRate (0), 0.0f);

    indicator.update (1.0);
    EXPECT_FLOAT_EQ (indicator.getRate (0), 10.0f);
}

TEST (RateIndicator, OutOfRangeChannelsAreIgnored)
{
    // With one channel, 0 is the only valid index; -1 and 1 lie just outside on either side.
    RateIndicator indicator (1);
    indicator.countEvent (-1);
    indicator.countEvent (1);
    indicator.update (1.0);
    EXPECT_EQ (indicator.getTotalRate(), 0.0f);
    EXPECT_EQ (indicator.getRate (5), 0.0f);
    EXPECT_EQ (indicator.getRateHistory (5).position, 0);
}

TEST (RateIndicator, HistoryWrapsAfter256Seconds)
{
    RateIndicator indicator (1);
    for (int second = 0; second < 256; ++second)
    {
        indicator.countEvent (0);
        indicator.update (1.0 / (second + 1)); // rate = second + 1
    }

    // After 256 updates the position has wrapped to 0 and no value is overwritten yet; the next
    // update replaces the oldest one, in slot 0.
    EXPECT_EQ (indicator.getRateHistory (0).position, 0);
    EXPECT_EQ (indicator.getTotalHistory().position, 0);
    EXPECT_FLOAT_EQ (indicator.getRateHistory (0).values[0], 1.0f);
    EXPECT_FLOAT_EQ (indicator.getRateHistory (0).values[255], 256.0f);

    for (int i = 0; i < 3; ++i)
        indicator.countEvent (0);
    indicator.update (1.0);

    EXPECT_FLOAT_EQ (indicator.getRateHistory (0).values[0], 3.0f);
    EXPECT_EQ (indicator.getRateHistory (0).position, 1);
}

TEST (RateIndicator, NoCountIsLostWhileAReceiveThreadCounts)
{
    RateIndicator indicator (2);
    constexpr int perChannel = 20000;
    std::atomic<bool> done{false};

    std::thread receiver (
        [&]
        {
            for (int i = 0; i < perChannel; ++i)
            {
                indicator.countEvent (0);
                indicator.countEvent (1);
            }
            done = true;
        });

    double total = 0.0;
    while (!done)
    {
        // With one second per update the rate equals the count, so adding up the totals counts the
        // events. The sums stay small enough for a float to hold them exactly.
        indicator.update (1.0);
        total += indicator.getTotalRate();
        std::this_thread::yield();
    }
    receiver.join();
    // Picks up events counted after the last update in the loop; without it the total could fall
    // short.
    indicator.update (1.0);
    total += indicator.getTotalRate();

    EXPECT_DOUBLE_EQ (total, 2.0 * perChannel);
}
