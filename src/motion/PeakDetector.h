#pragma once

#include <cstdint>

/** Finds peaks in one stream of samples: a stretch beyond a threshold, reported once when it ends,
    as the magnitude of its most extreme sample. A refractory count after each peak suppresses
    ringing.

    A positive threshold looks for samples above it, 0 or a negative one for samples below it.
    Not thread-safe: one thread feeds a detector. No allocation.
*/
class PeakDetector
{
public:
    /** The refractory length is juce::roundToInt (refractoryParameter x 0.02) samples. */
    PeakDetector (float threshold, float refractoryParameter);

    /** Feeds one sample; returns the peak's magnitude (> 0) on the sample that ends a peak, else 0. */
    float process (float sample) noexcept;

    int getRefractorySamples() const noexcept { return refractorySamples; }

private:
    static constexpr int windowSize = 256;

    bool isBeyond (float sample) noexcept;
    float endPeak() noexcept;

    float window[windowSize] = {};
    uint8_t writeIndex = 0; // wraps at 256 and is not reset between peaks
    float threshold;
    float trackingLevel;
    bool inPeak = false;
    int countdown = 0;
    int refractorySamples;
};
