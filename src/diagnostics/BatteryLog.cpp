#include "diagnostics/BatteryLog.h"

#include <cstdio>

BatteryLog::BatteryLog (NgimuGlove* owningGlove)
    : glove (owningGlove)
{
}

void BatteryLog::addSample (float percentage, float minutesRemaining, float voltage, float current, bool isCharging)
{
    addSample ({ percentage, minutesRemaining, voltage, current, isCharging, juce::Time::currentTimeMillis() });
}

void BatteryLog::addSample (const BatterySample& sample)
{
    samples.push_back (sample);
}

juce::String BatteryLog::makeReportName (juce::Time now)
{
    // Month names in English whatever the locale, so the name is the same everywhere.
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    return "battery report ["
           + juce::String (now.getDayOfMonth()).paddedLeft ('0', 2) + "-" + months[now.getMonth()] + "-"
           + juce::String (now.getYear()) + " "
           + juce::String (now.getHours()).paddedLeft ('0', 2) + "-"
           + juce::String (now.getMinutes()).paddedLeft ('0', 2) + "-"
           + juce::String (now.getSeconds()).paddedLeft ('0', 2) + "]";
}

juce::String BatteryLog::formatClockText (juce::int64 timeMs)
{
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const juce::Time time (timeMs);
    return juce::String (time.getDayOfMonth()) + " " + months[time.getMonth()] + " " + juce::String (time.getYear())
           + " " + juce::String (time.getHoursInAmPmFormat()) + ":"
           + juce::String (time.getMinutes()).paddedLeft ('0', 2) + ":"
           + juce::String (time.getSeconds()).paddedLeft ('0', 2) + (time.isAfternoon() ? "pm" : "am");
}

juce::String BatteryLog::formatGeneral (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}

juce::String BatteryLog::createCsv() const
{
    juce::String csv ("Time,Seconds Elapsed,Voltage,Percentage,Current,Charging,Minutes Remaining\r\n");

    for (const auto& sample : samples)
    {
        csv << formatClockText (sample.timeMs) << ","
            << formatGeneral ((double) (sample.timeMs - samples.front().timeMs) * 0.001) << ","
            << formatGeneral (sample.voltage) << ","
            << formatGeneral (sample.percentage) << ","
            << formatGeneral (sample.current) << ","
            << (sample.isCharging ? "1" : "0") << ","
            << formatGeneral (sample.minutesRemaining) << "\r\n";
    }

    return csv;
}

juce::File BatteryLog::writeCsv (const juce::String& reportName, const juce::File& folder) const
{
    const auto file = folder.getChildFile (reportName + ".csv");

    if (! file.isAChildOf (folder) || file.getFileName() != reportName + ".csv")
        return {};

    if (file.exists() && ! file.deleteFile())
        return {};

    return file.replaceWithText (createCsv(), false, false, "\r\n") ? file : juce::File();
}
