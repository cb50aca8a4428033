#include "gloves/BatteryPercentageEstimator.h"

namespace
{
constexpr double restartAfterMinutes = 5.0;
}

void BatteryPercentageEstimator::addVoltage (float volts)
{
    addVoltage (volts, juce::Time::currentTimeMillis());
}

void BatteryPercentageEstimator::addVoltage (float volts, juce::int64 nowMs)
{
    // NaN compares false both ways, so it is clamped to empty rather than poisoning the average.
    const float clamped = volts > empty ? (volts < full ? volts : full) : empty;
    const float level = (clamped - empty) / range;

    const auto elapsed = nowMs - lastSampleTime;
    lastSampleTime = nowMs;

    if ((double) elapsed * 0.001 / 60.0 > restartAfterMinutes)
    {
        std::fill (std::begin (samples), std::end (samples), level);
        index = 0;
        return;
    }

    samples[index] = level;
    index = (index + 1) % numSamples;
}

float BatteryPercentageEstimator::getLevel() const
{
    double sum = 0.0;

    for (auto sample : samples)
        sum += sample;

    return (float) (sum / numSamples);
}
