#pragma once

#include "diagnostics/BatterySample.h"

#include <vector>

class NgimuGlove;

/** The battery history of one glove for as long as the glove device exists,
    and its CSV table. Message thread only. */
class BatteryLog
{
public:
    explicit BatteryLog (NgimuGlove* glove);

    /** Appends a report stamped with the current wall-clock time. */
    void addSample (float percentage, float minutesRemaining, float voltage, float current, bool isCharging);

    /** Appends a sample as given (its own time stamp). */
    void addSample (const BatterySample& sample);

    const std::vector<BatterySample>& getSamples() const noexcept { return samples; }
    NgimuGlove* getGlove() const noexcept { return glove; }

    /** "battery report [dd-Mon-yyyy HH-MM-SS]" in local time. */
    static juce::String makeReportName (juce::Time now = juce::Time::getCurrentTime());

    /** The CSV table: header, then one row per sample, lines ended by "\r\n". */
    juce::String createCsv() const;

    /** Writes createCsv() as UTF-8 without byte-order mark to folder/reportName.csv,
        replacing a file of that name; returns the file, or a null file when the
        name would leave the folder or the write fails. */
    juce::File writeCsv (const juce::String& reportName, const juce::File& folder) const;

    /** Local time as "3 Feb 2021 4:05:09pm". */
    static juce::String formatClockText (juce::int64 timeMs);

    /** Six significant digits, fixed or exponent notation, trailing zeros dropped. */
    static juce::String formatGeneral (double value);

private:
    std::vector<BatterySample> samples;
    NgimuGlove* const glove;
};
