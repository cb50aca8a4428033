/*
 * Averages in constant time per sample: the slot about to be overwritten holds the oldest value,
 * which leaves the sum as the new one enters.
 */
#include "motion/MovingAverage.h"

#include <algorithm>

MovingAverage::MovingAverage (int lengthToUse)
    : MovingAverage (lengthToUse, 1.0 / std::max (1, lengthToUse))
{
}

MovingAverage::MovingAverage (int lengthToUse, double factorToUse)
    : factor (factorToUse)
    , length (std::max (1, lengthToUse))
    , ring ((size_t) length, 0.0)
{
}

double MovingAverage::push (double sample)
{
    auto& slot = ring[(size_t) writeIndex];
    // Must run before the slot is overwritten. With length 4, a first sample of 8 returns 2.
    sum = sum - slot + sample;
    slot = sample;

    if (++writeIndex == length)
        writeIndex = 0;

    return factor * sum;
}
