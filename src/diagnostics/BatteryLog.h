#pragma once

#include "diagnostics/BatterySample.h"
#include "diagnostics/GloveIdentity.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

class NgimuGlove;

/** The battery history of one glove for as long as the glove device exists, and
    the battery report made of it: a zip holding an HTML page with three charts and a
    CSV table of every sample. Message thread only. */
class BatteryLog
{
public:
    using GloveDetails = GloveReportDetails;

    /** The log keeps the latest this many samples: two hours of reports at one a
        second, so a board (or whoever forges its address) cannot grow it without end. */
    static constexpr size_t maxSamples = 7200;

    /** Passed for a battery health or charge-cycle count the board did not give. */
    static constexpr float notGiven = -1.0f;

    explicit BatteryLog (NgimuGlove* glove);

    /** Appends a report stamped with the current wall-clock time. */
    void addSample (float percentage, float minutesRemaining, float voltage, float current, bool isCharging);

    /** Appends a sample as given (its own time stamp); the oldest goes past maxSamples. */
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

    /** The report page; every text from the glove or the project is escaped. */
    juce::String createHtml (const GloveDetails& glove, float batteryHealth, float chargeCycles,
                             juce::Time now = juce::Time::getCurrentTime()) const;

    /** Writes createHtml() like writeCsv writes the table, to folder/reportName.html. */
    juce::File writeHtml (const juce::String& reportName, const GloveDetails& glove, float batteryHealth,
                          float chargeCycles, const juce::File& folder) const;

    /** Appends one chart to the page: the values over the minutes, and with an average
        the mean of each minute's 60 reports once there are two such means. */
    static void writeLineChart (juce::String& html, const std::vector<float>& minutes, const std::vector<float>& values,
                                const juce::String& chartId, const juce::String& title, const juce::String& yLabel,
                                juce::Colour colour, bool withAverage);

    /** The report as a zip: reportName.html, then reportName.csv, both stored uncompressed. */
    juce::MemoryBlock createReportZip (const juce::String& reportName, const GloveDetails& glove, float batteryHealth,
                                       float chargeCycles, juce::Time now = juce::Time::getCurrentTime()) const;

    /** Asks where to save the report and saves it there; says so when there is no sample
        yet or the file cannot be written. Returns the file written, or a null file. */
    juce::File saveReport (const GloveDetails& glove, float batteryHealth, float chargeCycles) const;

    /** Local time as "3 Feb 2021 4:05:09pm". */
    static juce::String formatClockText (juce::int64 timeMs);

    /** Six significant digits, fixed or exponent notation, trailing zeros dropped. */
    static juce::String formatGeneral (double value);

private:
    std::vector<BatterySample> samples;
    NgimuGlove* const glove;
};
