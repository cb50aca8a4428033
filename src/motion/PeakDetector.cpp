/*
 * Follows one sample stream through three states: waiting, inside a peak, and refractory.
 * isBeyond() also moves the tracking level, so its answer depends on the samples before; endPeak()
 * picks the result and starts the refractory count.
 */
#include "motion/PeakDetector.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
// How far a peak's level may fall back from its extreme before the peak ends.
constexpr float trackingMargin = 200.0f;
} // namespace

PeakDetector::PeakDetector (float thresholdToUse, float refractoryParameterToUse)
    : threshold (thresholdToUse)
    , trackingLevel (thresholdToUse)
    , refractorySamples (juce::roundToInt (refractoryParameterToUse * 0.02f))
{
}

bool PeakDetector::isBeyond (float x) noexcept
{
    // Every comparison is strict, so a NaN sample is never beyond.
    if (threshold > 0.0f)
    {
        if (!inPeak)
            return x > threshold;

        // With threshold 300, the samples 350, 900 and 750 stay in the peak, since 900 lifts the
        // level to 700; 650 then ends it and 900 is reported.
        if (x > trackingLevel + trackingMargin)
            trackingLevel = x - trackingMargin;

        return x > trackingLevel;
    }

    if (!inPeak)
        return x < threshold;

    if (x < trackingLevel - trackingMargin)
        trackingLevel = x + trackingMargin;

    return x < trackingLevel;
}

float PeakDetector::endPeak() noexcept
{
    const auto* extreme = threshold > 0.0f ? std::max_element (window, window + windowSize)
                                           : std::min_element (window, window + windowSize);
    const float result = std::abs (*extreme);

    trackingLevel = threshold;
    inPeak = false;
    std::fill (window, window + windowSize, 0.0f);
    countdown = refractorySamples;
    return result;
}

float PeakDetector::process (float x) noexcept
{
    if (countdown > 0)
        --countdown;

    const int remaining = countdown;

    if (isBeyond (x))
    {
        // After a peak, a refractory length of 3 blocks the next two samples; the third counts
        // down to 0 and may start a peak.
        if (remaining != 0)
        {
            countdown = refractorySamples; // ringing restarts the refractory time
            return 0.0f;
        }

        inPeak = true;
        // In a peak longer than 256 samples the oldest are overwritten and no longer count for the
        // extreme.
        window[writeIndex++] = x;
        return 0.0f;
    }

    return inPeak ? endPeak() : 0.0f;
}
