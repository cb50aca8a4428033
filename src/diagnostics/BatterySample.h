#pragma once

#include <juce_core/juce_core.h>

/** One battery report of a glove's board, stamped with its arrival time. */
struct BatterySample
{
    float percentage = 0.0f; // charge in percent, as the board reports it
    float minutesRemaining = 0.0f;
    float voltage = 0.0f;    // volts
    float current = 0.0f;    // mA
    bool isCharging = false; // the board reported the state "Charging"
    juce::int64 timeMs = 0;  // wall-clock ms since 1970
};
