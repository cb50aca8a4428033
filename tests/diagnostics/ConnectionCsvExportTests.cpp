/*
 * Checks the CSV text of the recorded statistics, the name of the export file and the way it is
 * written to disk. RecordedAnalyser produces two known samples by feeding packets between calls of
 * sampleAt, and createCsv turns them into a header and one row per sample, oldest first. exportCsv
 * writes that same text into a folder under the name from makeCsvFileName, and returns an empty
 * File when it cannot.
 */
#include "diagnostics/ConnectionAnalyser.h"
#include "outputs/PrivateTempFolder.h"
#include "support/TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace
{
juce::int64 ticksForSeconds (double seconds)
{
    return (juce::int64) std::llround (seconds * (double) juce::Time::getHighResolutionTicksPerSecond());
}

void feed (StreamAnalyser& stream, int packets, int64_t intervalNs, int64_t& nowNs)
{
    for (int i = 0; i < packets; ++i)
    {
        nowNs += intervalNs;
        stream.packetReceivedAt (nowNs);
    }
}

// Months count from 0 in juce::Time, so month 2 is March, as the file names below show. The last
// argument selects local time.
juce::int64 localMs (int year, int month, int day, int hours, int minutes, int seconds)
{
    return juce::Time (year, month, day, hours, minutes, seconds, 0, true).toMilliseconds();
}

struct NamedDevice
{
    explicit NamedDevice (const juce::String& name)
    {
        // The export reads the device's name from this property of its tree. The device member is
        // already built when the constructor body runs.
        device.getTree().setProperty (DeviceIds::UserDeviceName, name, nullptr);
    }

    zarvin::test::TestDevice device{juce::ValueTree ("DEVICE")};
};

/** Two recorded seconds of an orientation and a flex stream. */
struct RecordedAnalyser
{
    RecordedAnalyser (Device* owner)
        : analyser (owner)
    {
        // The order of adding the streams is the order of their columns in the CSV.
        orientation = analyser.addStream ("Orientation", 100.0f);
        flex = analyser.addStream ("Flex Sensors", 50.0f);

        analyser.sampleAt (ticksForSeconds (1.0), 1000); // the first tick records nothing

        int64_t now = 0;
        feed (*orientation, 47, 10000000, now);
        feed (*flex, 20, 20000000, now);
        analyser.sampleAt (ticksForSeconds (2.0), first);

        // The clock is shared with the flex stream, so this first packet comes at 875 ms, 405 ms
        // after the last orientation packet at 470 ms. That gap dominates the jitter worked out at
        // packet 100: the mean is 2695 / 256 = 10.53 ms, and 405 / 10.53 - 1 is about 37.5.
        feed (*orientation, 100, 5000000, now); // twice the expected rate: jitter computed
        analyser.sampleAt (ticksForSeconds (3.0), first + 1000);
    }

    ConnectionAnalyser analyser;
    std::shared_ptr<StreamAnalyser> orientation, flex;
    // Declared last but ready in the constructor body, because member initialisers run before it.
    const juce::int64 first = localMs (2021, 2, 4, 14, 5, 9);
};
} // namespace

TEST (ConnectionCsvExport, RecordedSecondsOldestFirst)
{
    RecordedAnalyser recorded (nullptr);
    const auto jitter = juce::String (recorded.orientation->getJitter(), 2);

    const auto csv = recorded.analyser.createCsv();
    // Columns go by statistic, then by stream: the total rate, the rate of each stream, the jitter
    // of each stream. Every line ends with a comma and a space, the header too. Jitter is 0.00
    // until a stream reaches its update period: 47 of 100 packets in the first row, and 20 of 50
    // for the flex stream in both.
    const auto expected = "Timestamp, Packet Rate, Packet Rate (Orientation), Packet Rate (Flex Sensors), "
                          "Packet Interval Jitter (Orientation), Packet Interval Jitter (Flex Sensors), \n" +
                          juce::Time (recorded.first).toISO8601 (true) + ", 67.00, 47.00, 20.00, 0.00, 0.00, \n" +
                          juce::Time (recorded.first + 1000).toISO8601 (true) + ", 100.00, 100.00, 0.00, " + jitter +
                          ", 0.00, \n";
    EXPECT_EQ (csv, expected);

    // Local time in ISO 8601 with dividers and milliseconds, then Z or the offset.
    const std::regex iso (R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}(Z|[+-]\d{2}:\d{2}))");
    // Skips the header line, then takes the first field of the first row.
    const auto firstStamp = csv.fromFirstOccurrenceOf ("\n", false, false).upToFirstOccurrenceOf (",", false, false);
    EXPECT_TRUE (std::regex_match (firstStamp.toStdString(), iso)) << firstStamp;
}

TEST (ConnectionCsvExport, JustOpenedDeviceExportsOnlyTheHeader)
{
    ConnectionAnalyser analyser (nullptr);
    // Slots that were never recorded are left out, so an empty history gives no rows of zeros.
    EXPECT_EQ (analyser.createCsv(), "Timestamp, Packet Rate, \n");

    analyser.addStream ("Data", 50.0f);
    EXPECT_EQ (analyser.createCsv(), "Timestamp, Packet Rate, Packet Rate (Data), Packet Interval Jitter (Data), \n");
}

TEST (ConnectionCsvExport, FileNameFromTheDevicesNameAndTheTime)
{
    const auto time = juce::Time (localMs (2021, 2, 4, 14, 5, 9));

    struct Case
    {
        const char* deviceName;
        const char* fileName;
    };

    // Spaces become underscores, while slashes, backslashes and line breaks are dropped. Dots
    // stay, so "../../up/and away" becomes "....upand_away", a plain name that cannot lead to
    // another folder.
    const Case cases[] = {
        {"Right Glove", "Right_Glove_04-Mar-2021_14-05-09.csv"},
        {"Glove", "Glove_04-Mar-2021_14-05-09.csv"},
        {"../../up/and away", "....upand_away_04-Mar-2021_14-05-09.csv"},
        {"a\\b\nc", "abc_04-Mar-2021_14-05-09.csv"},
    };

    for (const auto& c : cases)
    {
        // The analyser holds a pointer to the device, so the device is declared first and
        // destroyed last.
        NamedDevice named (c.deviceName);
        ConnectionAnalyser analyser (&named.device);
        EXPECT_EQ (analyser.makeCsvFileName (time), c.fileName) << c.deviceName;
    }
}

TEST (ConnectionCsvExport, ExportReplacesAnOldFileInTheChosenFolder)
{
    zarvin::test::PrivateTempFolder temp;
    NamedDevice named ("Right Glove");
    RecordedAnalyser recorded (&named.device);

    // One time for both exports, so that they name the same file.
    const auto now = juce::Time::getCurrentTime();
    const auto file = recorded.analyser.exportCsv (temp.get(), now);
    ASSERT_NE (file, juce::File());
    EXPECT_EQ (file.getParentDirectory(), temp.get());
    EXPECT_TRUE (file.getFileName().startsWith ("Right_Glove_"));

    // An old, longer file of that name is replaced, not appended to.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("old, ", 10000)));
    ASSERT_EQ (recorded.analyser.exportCsv (temp.get(), now).getFileName(), file.getFileName());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), recorded.analyser.createCsv());
    EXPECT_EQ (((const char*) bytes.getData())[bytes.getSize() - 1], '\n'); // no zero byte after the last line

    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1); // no temporary left
}

TEST (ConnectionCsvExport, FolderThatCannotBeWrittenGivesNoFile)
{
    zarvin::test::PrivateTempFolder temp;
    // A plain file stands where a folder is needed. The first export cannot create a file in it,
    // and the second cannot create the folder "below" under it.
    const auto notAFolder = temp.get().getChildFile ("plain file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));

    RecordedAnalyser recorded (nullptr);
    EXPECT_EQ (recorded.analyser.exportCsv (notAFolder), juce::File());
    EXPECT_EQ (recorded.analyser.exportCsv (notAFolder.getChildFile ("below")), juce::File());
}
