/*
 * Feeds voltages to a BatteryPercentageEstimator and checks the level it averages from them. A
 * voltage becomes a level from 0 at 3.2 V to 1 at 4.1 V, and the estimate is the mean of 60 slots.
 * The first report, or one after a long gap, fills every slot; others replace one. Most tests pass
 * their own times, so gaps need no waiting.
 */
#include "gloves/BatteryPercentageEstimator.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr juce::int64 start = 1700000000000; // any wall-clock time
constexpr juce::int64 minute = 60 * 1000;
} // namespace

TEST (BatteryPercentageEstimator, FirstVoltageFillsEverySlot)
{
    struct Case
    {
        float volts;
        float level;
    };

    // 3.65 V lies halfway: 0.45 / 0.9 = 0.5. Voltages beyond either end are held at 1 or 0.
    const Case cases[] = {{3.65f, 0.5f}, {4.3f, 1.0f}, {4.1f, 1.0f}, {3.0f, 0.0f}, {3.2f, 0.0f}};

    for (const auto& c : cases)
    {
        BatteryPercentageEstimator estimator;
        EXPECT_EQ (estimator.getLevel(), 0.0f);
        estimator.addVoltage (c.volts, start);
        EXPECT_NEAR (estimator.getLevel(), c.level, 1.0e-6f) << c.volts;
    }
}

TEST (BatteryPercentageEstimator, MovingAverageOverTheLastSixtyReports)
{
    BatteryPercentageEstimator estimator;
    estimator.addVoltage (4.1f, start); // all 60 slots full

    for (int i = 1; i <= 30; ++i)
        estimator.addVoltage (3.2f, start + i * 1000);

    // Thirty slots still hold 1 and thirty hold 0.
    EXPECT_NEAR (estimator.getLevel(), 0.5f, 1.0e-6f);

    for (int i = 31; i <= 60; ++i)
        estimator.addVoltage (3.2f, start + i * 1000);

    EXPECT_NEAR (estimator.getLevel(), 0.0f, 1.0e-6f);

    // The ring goes round: the 61st report replaces the oldest one.
    estimator.addVoltage (4.1f, start + 61 * 1000);
    EXPECT_NEAR (estimator.getLevel(), 1.0f / 60.0f, 1.0e-6f);
}

TEST (BatteryPercentageEstimator, GapOfMoreThanFiveMinutesRestartsTheAverage)
{
    BatteryPercentageEstimator estimator;
    estimator.addVoltage (4.1f, start);

    estimator.addVoltage (3.2f, start + 5 * minute); // exactly five minutes: one slot only
    EXPECT_NEAR (estimator.getLevel(), 59.0f / 60.0f, 1.0e-6f);

    estimator.addVoltage (3.65f, start + 11 * minute); // six minutes later: every slot
    EXPECT_NEAR (estimator.getLevel(), 0.5f, 1.0e-6f);

    estimator.addVoltage (4.1f, start + 11 * minute + 1000);
    // 59 slots at 0.5 and one at 1: 30.5 / 60, about 0.508.
    EXPECT_NEAR (estimator.getLevel(), (59.0f * 0.5f + 1.0f) / 60.0f, 1.0e-6f);
}

TEST (BatteryPercentageEstimator, NotANumberCountsAsEmpty)
{
    BatteryPercentageEstimator estimator;
    estimator.addVoltage (std::numeric_limits<float>::quiet_NaN(), start);
    EXPECT_EQ (estimator.getLevel(), 0.0f);

    estimator.addVoltage (std::numeric_limits<float>::infinity(), start + 1000);
    // Infinity is held at 1 like any high voltage and takes one slot of the 60 that the first
    // report set to 0.
    EXPECT_NEAR (estimator.getLevel(), 1.0f / 60.0f, 1.0e-6f);
}

TEST (BatteryPercentageEstimator, WallClockVersionStampsTheReport)
{
    BatteryPercentageEstimator estimator;
    estimator.addVoltage (3.65f);
    estimator.addVoltage (4.1f); // moments later: one slot
    EXPECT_NEAR (estimator.getLevel(), (59.0f * 0.5f + 1.0f) / 60.0f, 1.0e-6f);
}
