/*
 * Scales a value from an input range to an output range. Each setter of an end refreshes the
 * cached spans and ratio through updateSpans, and map reads them back. The stored warp decides
 * whether map takes its straight or its exponential path.
 */
#include "model/RangeMapping.h"

#include <cmath>

RangeMapping::RangeMapping (const RangeMapping& other) noexcept
{
    *this = other;
}

RangeMapping& RangeMapping::operator= (const RangeMapping& other) noexcept
{
    // Atomics cannot be copied, so the fields go over one by one, not as a single step.
    store (inputMin, load (other.inputMin));
    store (inputMax, load (other.inputMax));
    store (outputMin, load (other.outputMin));
    store (outputMax, load (other.outputMax));
    store (inputSpan, load (other.inputSpan));
    store (outputSpan, load (other.outputSpan));
    store (ratio, load (other.ratio));
    store (warp, load (other.warp));
    return *this;
}

void RangeMapping::setInputMinimum (float value) noexcept
{
    store (inputMin, value);
    updateSpans();
}

void RangeMapping::setInputMaximum (float value) noexcept
{
    store (inputMax, value);
    updateSpans();
}

void RangeMapping::setOutputMinimum (float value) noexcept
{
    store (outputMin, value);
    updateSpans();
}

void RangeMapping::setOutputMaximum (float value) noexcept
{
    store (outputMax, value);
    updateSpans();
}

void RangeMapping::setWarpFactor (float factor) noexcept
{
    store (warp, factor * 3.0f);
}

void RangeMapping::updateSpans() noexcept
{
    const float in = std::abs (load (inputMax) - load (inputMin));
    const float out = std::abs (load (outputMax) - load (outputMin));
    store (inputSpan, in);
    store (outputSpan, out);
    // A NaN span is not 0, so its ratio is NaN too.
    store (ratio, in == 0.0f ? 1.0f : out / in);
}

float RangeMapping::map (float x) const noexcept
{
    const float inMin = load (inputMin);
    const float inMax = load (inputMax);
    const float outMin = load (outputMin);
    const float outMax = load (outputMax);

    // An empty or reversed input range, or a NaN end, returns here.
    if (!(inMin < inMax))
        return outMin;

    // A NaN x fails the comparison, and fmin then gives inMax.
    const float c = x < inMin ? inMin : std::fmin (inMax, x);
    const bool rising = outMax > outMin;
    const float w = load (warp);

    // Near 0 the curve below would divide by almost 0. Inputs 0 to 10 onto outputs 100 to 0 turn 3
    // into (10 - 3) * 10 + 0 = 70.
    if (std::abs ((double) w) < 0.1)
        return rising ? (c - inMin) * load (ratio) + outMin : (inMax - c) * load (ratio) + outMax;

    const float d = rising ? c - inMin : inMax - c;
    const float t = d / load (inputSpan) * w;
    const auto curve = (float) (((double) std::exp (t) - 1.0) / ((double) std::exp (w) - 1.0));
    return curve * load (outputSpan) + (rising ? outMin : outMax);
}
