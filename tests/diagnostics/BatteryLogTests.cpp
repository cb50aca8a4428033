/*
 * Checks the in-memory log of battery samples and the texts made from it: number and clock
 * formats, a report name and a CSV table. addSample() either stamps the values with the current
 * time or takes a finished sample, which lets tests set exact times. Times are built from local
 * clock values because the texts show local time, so the expected strings do not depend on the
 * time zone.
 */
#include "diagnostics/BatteryLog.h"

#include <gtest/gtest.h>

namespace
{
// juce::Time counts months from 0, so month 1 is February and 11 is December. The final argument
// asks for local time.
juce::int64 localMs (int year, int month, int day, int hours, int minutes, int seconds)
{
    return juce::Time (year, month, day, hours, minutes, seconds, 0, true).toMilliseconds();
}

// Takes a name not yet in use, so leftovers of another run do not interfere, and deletes the
// folder even when an ASSERT ends the test early.
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder{juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("zarvin-battery-test", {}, false)};
};
} // namespace

TEST (BatteryLog, SamplesAreKeptInArrivalOrderWithTheirTime)
{
    BatteryLog log (nullptr);
    EXPECT_TRUE (log.getSamples().empty());

    // Reading the clock before and after brackets the stamped times without assuming an exact
    // value.
    const auto before = juce::Time::currentTimeMillis();
    log.addSample (80.5f, 120.0f, 3.9f, -150.0f, false);
    log.addSample (81.0f, 119.0f, 4.0f, 200.0f, true);
    const auto after = juce::Time::currentTimeMillis();

    ASSERT_EQ (log.getSamples().size(), 2u);
    const auto& first = log.getSamples()[0];
    EXPECT_EQ (first.percentage, 80.5f);
    EXPECT_EQ (first.minutesRemaining, 120.0f);
    EXPECT_EQ (first.voltage, 3.9f);
    EXPECT_EQ (first.current, -150.0f);
    EXPECT_FALSE (first.isCharging);
    EXPECT_GE (first.timeMs, before);
    EXPECT_LE (log.getSamples()[1].timeMs, after);
    EXPECT_TRUE (log.getSamples()[1].isCharging);
}

// Every report of a board (or of whoever forges its address) is kept: only the
// latest two hours' worth, so the log cannot grow without end.
TEST (BatteryLog, OnlyTheLatestSamplesAreKept)
{
    BatteryLog log (nullptr);
    const size_t extra = 5;

    // The index serves as the time, which shows which samples survive: 0 to 4 are dropped, so the
    // front is 5 and the back is maxSamples + 4.
    for (size_t i = 0; i < BatteryLog::maxSamples + extra; ++i)
        log.addSample ({80.0f, 100.0f, 3.9f, 0.0f, false, (juce::int64) i});

    ASSERT_EQ (log.getSamples().size(), BatteryLog::maxSamples);
    EXPECT_EQ (log.getSamples().front().timeMs, (juce::int64) extra);
    EXPECT_EQ (log.getSamples().back().timeMs, (juce::int64) (BatteryLog::maxSamples + extra - 1));
}

TEST (BatteryLog, NumberAndTimeFormats)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // Six significant digits without trailing zeros, as with printf's %g: 123456 still fits,
    // 1234567 is rounded and takes an exponent, and so does a value below 0.0001.
    const Case cases[] = {
        {3.7, "3.7"},       {12.0, "12"},       {0.25, "0.25"},   {1234567.0, "1.23457e+06"},
        {0.00001, "1e-05"}, {0.0001, "0.0001"}, {-150.0, "-150"}, {123456.0, "123456"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (BatteryLog::formatGeneral (c.value), c.text) << c.value;

    EXPECT_EQ (BatteryLog::formatClockText (localMs (2021, 1, 3, 16, 5, 9)), "3 Feb 2021 4:05:09pm");
    EXPECT_EQ (BatteryLog::formatClockText (localMs (2021, 11, 25, 0, 0, 0)), "25 Dec 2021 12:00:00am");
    EXPECT_EQ (BatteryLog::makeReportName (juce::Time (localMs (2021, 1, 3, 16, 5, 9))),
               "battery report [03-Feb-2021 16-05-09]");
}

TEST (BatteryLog, CsvHasOneRowPerSampleWithSecondsSinceTheFirst)
{
    BatteryLog log (nullptr);
    const auto start = localMs (2021, 1, 3, 16, 5, 9);
    log.addSample ({80.0f, 120.0f, 3.9f, -150.0f, false, start});
    log.addSample ({79.5f, 118.5f, 3.85f, 210.25f, true, start + 2500});

    // The second sample comes 2500 ms later: the elapsed column keeps the fraction, 2.5, while the
    // clock text shows whole seconds, 9 becoming 11.
    EXPECT_EQ (log.createCsv(), "Time,Seconds Elapsed,Voltage,Percentage,Current,Charging,Minutes Remaining\r\n"
                                "3 Feb 2021 4:05:09pm,0,3.9,80,-150,0,120\r\n"
                                "3 Feb 2021 4:05:11pm,2.5,3.85,79.5,210.25,1,118.5\r\n");
}

TEST (BatteryLog, CsvFileReplacesAnOldOneAndStaysInItsFolder)
{
    TempFolder temp;
    BatteryLog log (nullptr);
    log.addSample ({50.0f, 60.0f, 3.7f, 0.0f, false, localMs (2021, 1, 3, 16, 5, 9)});

    const auto old = temp.folder.getChildFile ("battery report [x].csv");
    // Longer than the new table on purpose: writing over it without cutting it off would leave a
    // tail of old text.
    ASSERT_TRUE (old.replaceWithText ("old text that is longer than the new table, much longer, really much longer"));

    const auto file = log.writeCsv ("battery report [x]", temp.folder);
    EXPECT_EQ (file, old);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), log.createCsv()); // UTF-8, no byte-order mark

    // Names that contain a path are refused with an empty File, and the check below makes sure
    // that nothing landed beside the folder.
    for (const char* name : {"../escape", "sub/name"})
        EXPECT_EQ (log.writeCsv (name, temp.folder), juce::File()) << name;
    EXPECT_FALSE (temp.folder.getParentDirectory().getChildFile ("escape.csv").exists());
}
