#pragma once

#include "motion/TFilterBase.h"

#include <vector>

/** Moving average over the last `length` samples, kept as a running sum over a ring.

    The ring starts filled with zeros, so the first length - 1 results average in those zeros.
*/
class MovingAverage : public TFilterBase
{
public:
    /** A length below 1 counts as 1; the result is factor x sum, factor 1 / length by default. */
    explicit MovingAverage (int length);
    MovingAverage (int length, double factor);

    double push (double sample) override;

    int getLength() const noexcept { return length; }

private:
    double sum = 0.0;
    double factor;
    int writeIndex = 0;
    int length;
    std::vector<double> ring;
};
