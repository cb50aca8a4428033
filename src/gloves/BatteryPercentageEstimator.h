#pragma once

#include <juce_core/juce_core.h>

/** The battery level of a glove as the moving average of its last 60 voltage
    reports, restarted after a gap of more than five minutes. Message thread only. */
class BatteryPercentageEstimator
{
public:
    static constexpr int numSamples = 60;

    /** Adds a voltage reported now (wall clock). */
    void addVoltage (float volts);

    /** Adds a voltage reported at a wall-clock time in milliseconds since 1970. */
    void addVoltage (float volts, juce::int64 nowMs);

    /** 0 .. 1. */
    float getLevel() const;

private:
    const float full = 4.1f;
    const float empty = 3.2f;
    const float range = full - empty;
    juce::int64 lastSampleTime = 0;
    int index = 0;
    float samples[numSamples]{};
};
