/*
 * Pushes sample sequences through a moving average held by its base pointer and compares the
 * result after each push, covering the default factor, a length below 1 and an explicit factor.
 */
#include "motion/MovingAverage.h"

#include <gtest/gtest.h>

#include <memory>

TEST (MovingAverage, AveragesTheLastSamples)
{
    struct Case
    {
        int length;
        double factor; // 0: the default 1 / length
        std::vector<double> samples, expected;
    };

    // The history starts as zeros, so length 3 turns 3 into 3 / 3 = 1, then gives (3 + 6) / 3 = 3.
    const std::vector<Case> cases = {
        {3, 0, {3, 6, 9, 12, 0}, {1, 3, 6, 9, 7}},
        {1, 0, {5, -2, 7}, {5, -2, 7}},
        {0, 0, {5, -2}, {5, -2}}, // a length below 1 counts as 1
        {2, 1.0, {1, 2, 3}, {1, 3, 5}},
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<TFilterBase> filter = c.factor == 0 ? std::make_unique<MovingAverage> (c.length)
                                                            : std::make_unique<MovingAverage> (c.length, c.factor);
        for (size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_DOUBLE_EQ (filter->push (c.samples[i]), c.expected[i]) << "length " << c.length << " sample " << i;
    }
}
