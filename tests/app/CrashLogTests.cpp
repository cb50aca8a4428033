// The crash log: its texts match JUCE's wording, and a program that really
// crashes (a child process) leaves the log with the right name and content.

#include "app/CrashLog.h"
#include "app/WebService.h"
#include "core/SettingsInterface.h"
#include "outputs/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// POSIX leaves it to the program to declare this variable. runCrashHelper reads it to build the
// child's environment.
extern char** environ;

namespace
{
// Gives the offset in force at t itself, in seconds east of UTC, so a summer date and a winter
// date can get different offsets in the same zone.
long utcOffsetAt (std::time_t t)
{
    std::tm local{};
    ::localtime_r (&t, &local);
    return local.tm_gmtoff;
}

juce::String timeText (std::time_t t)
{
    CrashLog::LineBuffer line;
    CrashLog::appendTimeText (line, CrashLog::toCalendarTime (t, utcOffsetAt (t)));
    return line.text;
}

juce::String stampText (std::time_t t)
{
    CrashLog::LineBuffer line;
    CrashLog::appendStamp (line, CrashLog::toCalendarTime (t, utcOffsetAt (t)));
    return line.text;
}

juce::String uptimeText (double seconds)
{
    CrashLog::LineBuffer line;
    CrashLog::appendUptimeText (line, seconds);
    return line.text;
}

// With started false the spawn failed and signal means nothing. With started true, a signal of 0
// means the child exited by itself.
struct Outcome
{
    bool started = false;
    int signal = 0;
};

/** Runs the crash helper with the sanitizers' own crash handling off, so the
    program's handler sees the signal as it would in a release build. */
Outcome runCrashHelper (const juce::StringArray& arguments, const juce::String& home = {})
{
    // The filtered variables must be dropped before new values are added, because a name that
    // appears twice leaves it open which value the child sees. XDG_CONFIG_HOME is not put back, so
    // the child's settings folder follows from HOME, which the default folder test relies on.
    std::vector<std::string> environment;

    for (auto** variable = environ; *variable != nullptr; ++variable)
    {
        const juce::String entry (*variable);

        if (!entry.startsWith ("ASAN_OPTIONS=") && !entry.startsWith ("UBSAN_OPTIONS=") &&
            !entry.startsWith ("HOME=") && !entry.startsWith ("XDG_CONFIG_HOME="))
            environment.push_back (*variable);
    }

    environment.push_back ("ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_abort=0:detect_leaks=0");
    environment.push_back ("UBSAN_OPTIONS=halt_on_error=0");

    if (home.isNotEmpty())
        environment.push_back ("HOME=" + home.toStdString());
    else if (const auto* ownHome = std::getenv ("HOME"))
        environment.push_back (std::string ("HOME=") + ownHome);

    // The helper's path comes first, as argv[0]. The helper exits with 2 unless exactly three
    // arguments follow it.
    std::vector<std::string> args{ZARVIN_CRASH_HELPER};

    for (const auto& argument : arguments)
        args.push_back (argument.toStdString());

    // These pointers point into the strings of args and environment, so neither vector may change
    // between the loops below and the return of posix_spawn.
    std::vector<char*> argv, envp;

    for (auto& a : args)
        argv.push_back (a.data());

    for (auto& e : environment)
        envp.push_back (e.data());

    argv.push_back (nullptr);
    envp.push_back (nullptr);

    Outcome outcome;
    pid_t child = 0;

    if (::posix_spawn (&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return outcome;

    outcome.started = true;
    // Waiting here means the log is complete, or missing for good, by the time the caller looks
    // into the folder.
    int status = 0;
    ::waitpid (child, &status, 0);
    // A normal exit, such as the helper's 3 for an unknown mode, becomes 0 and so fails a check
    // for SIGKILL.
    outcome.signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
    return outcome;
}

juce::Array<juce::File> logsIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, "Zarvin Crash Log - *.txt");
}

/** Checks a written log against the times around the crash. */
void expectLog (const juce::File& log, std::time_t before, std::time_t after, const juce::String& uptime)
{
    // The exact second of the crash is unknown, so every second from before to after is accepted.
    // A run from 17:05:58 to 17:06:01 gives four times but two stamps, as a stamp ends at the
    // minute.
    juce::StringArray stamps, times;

    for (auto t = before; t <= after; ++t)
    {
        stamps.addIfNotAlreadyThere ("Zarvin Crash Log - " + stampText (t) + ".txt");
        times.add ("Time: " + juce::Time ((juce::int64) t * 1000).toString (true, true));
    }

    EXPECT_TRUE (stamps.contains (log.getFileName())) << log.getFileName();

    const auto text = log.loadFileAsString();
    // Once the CR LF pairs are taken out, a remaining LF must have stood without its CR.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends with CR LF";
    const auto rawLines = juce::StringArray::fromLines (text);

    // A failed ASSERT leaves this function but not the test that called it.
    ASSERT_GE (rawLines.size(), 6);
    EXPECT_TRUE (times.contains (rawLines[0])) << rawLines[0];
    EXPECT_EQ (rawLines[1], "Zarvin Version: 1.0.8");
    EXPECT_EQ (rawLines[2], "Time Since Zarvin Started: " + uptime);
    EXPECT_EQ (rawLines[3], "Operating System: " + juce::SystemStats::getOperatingSystemName());
    EXPECT_EQ (rawLines[4], "");
    EXPECT_TRUE (rawLines[5].isNotEmpty()) << "the backtrace begins on the line after the empty one";
    EXPECT_TRUE (text.contains ("zarvin_crash")) << "frames of the crashed program:\n" << text;
}
} // namespace

TEST (CrashLogText, TheUptimeIsWordedAsJuceWordsIt)
{
    // The values sit on both sides of each change of unit, such as 3599 and 3600. 694861 is one
    // week, one day, one hour, one minute and one second; the small and negative ones test
    // rounding and sign.
    const double cases[] = {0,      0.0004, 0.001,  0.5,       0.999, 1,    1.5,    59,    60,
                            61,     119,    3599,   3600,      7500,  7501, 86399,  86400, 90061,
                            604799, 604800, 694861, 1209600.5, 3.2e7, -5,   -0.0005};

    for (const auto seconds : cases)
        EXPECT_EQ (uptimeText (seconds), juce::RelativeTime (seconds).getDescription ("0")) << seconds;

    EXPECT_EQ (uptimeText (2 * 3600 + 5 * 60), "2 hrs 5 mins");
    EXPECT_EQ (uptimeText (0.0004), "0");
}

TEST (CrashLogText, TheTimeAndTheStampAreWhatJuceAndStrftimeGive)
{
    const std::time_t now = std::time (nullptr);
    // The first two dates after zero are the start and the last second of a leap day in UTC, and
    // 2147483647 is the largest signed 32-bit time. Half a year from now usually falls on the
    // other side of a clock change, where the zone has one.
    const std::time_t cases[] = {0,
                                 951782400 /* 2000-02-29 */,
                                 951868799,
                                 1612976700 /* 2021-02-10 */,
                                 1614812820,
                                 2147483647,
                                 4102444800 /* 2100-01-01 */,
                                 now,
                                 now + 43200,
                                 now + 86400 * 180};

    for (const auto t : cases)
    {
        const juce::Time time ((juce::int64) t * 1000);
        EXPECT_EQ (timeText (t), time.toString (true, true)) << t;
        EXPECT_EQ (stampText (t), time.formatted ("%Y-%m-%d-%H-%M")) << t;
    }

    // 17:05 on 10 February 2021 in a place without offset.
    CrashLog::LineBuffer line;
    CrashLog::appendStamp (line, CrashLog::toCalendarTime (1612976700, 0));
    EXPECT_STREQ (line.text, "2021-02-10-17-05");
}

TEST (CrashLogText, ALineThatIsTooLongIsCutOffInsideItsBuffer)
{
    CrashLog::LineBuffer line;

    // This appends 800 characters, which fills the buffer as long as lineCapacity is at most 801.
    // A larger capacity needs more rounds.
    for (int i = 0; i < 100; ++i)
        line.append ("abcdefgh");

    EXPECT_EQ (line.length, CrashLog::lineCapacity - 1);
    EXPECT_EQ (line.text[CrashLog::lineCapacity - 1], 0);

    CrashLog::LineBuffer numbers;
    numbers.appendNumber (-42);
    numbers.append (" ");
    // The second argument is a minimum width filled with zeros, so 7 becomes 07.
    numbers.appendNumber (7, 2);
    numbers.append (" ");
    // The smallest long long has no positive counterpart, so negating it before writing the digits
    // would overflow.
    numbers.appendNumber (std::numeric_limits<long long>::min());
    EXPECT_STREQ (numbers.text, "-42 07 -9223372036854775808");
}

TEST (CrashLog, AProgramThatCrashesLeavesALog)
{
    // "overflow": the handler runs on a stack of its own.
    const char* modes[] = {"segv", "thread", "abort", "overflow"};

    for (const auto* mode : modes)
    {
        // Each mode gets its own folder, so the count of exactly one log holds for every round.
        zarvin::test::PrivateTempFolder temp;
        // Neither "Zarvin" nor "Crash Reports" exists yet.
        const auto folder = temp.get().getChildFile ("appdata").getChildFile ("Zarvin").getChildFile ("Crash Reports");

        const auto before = std::time (nullptr);
        const auto outcome = runCrashHelper ({folder.getFullPathName(), "7500", mode});
        const auto after = std::time (nullptr);

        ASSERT_TRUE (outcome.started);
        // SIGKILL tells the handler's ending apart from a crash nobody handled, which would show
        // SIGSEGV or SIGABRT.
        EXPECT_EQ (outcome.signal, SIGKILL) << mode << ": the crash handler ends the program";

        const auto logs = logsIn (folder);
        ASSERT_EQ (logs.size(), 1) << mode;
        expectLog (logs[0], before, after, "2 hrs 5 mins");

        struct stat info
        {
        };
        ASSERT_EQ (::stat (logs[0].getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 0777, 0600u) << "readable by the user only";
    }
}

TEST (CrashLog, TheDefaultFolderIsCrashReportsInTheApplicationsFolder)
{
    zarvin::test::PrivateTempFolder home;
    const auto before = std::time (nullptr);
    // 90061 seconds are 1 day, 1 hour, 1 minute and 1 second. The wording keeps the two largest
    // units, so the short delay before the crash does not change the text.
    const auto outcome = runCrashHelper ({"default", "90061", "segv"}, home.get().getFullPathName());
    const auto after = std::time (nullptr);

    ASSERT_TRUE (outcome.started);
    const auto folder = home.get().getChildFile (".config/Zarvin/Crash Reports");
    const auto logs = logsIn (folder);
    ASSERT_EQ (logs.size(), 1);
    expectLog (logs[0], before, after, "1 day 1 hr");

    // This call runs in the test process, so it is compared with this process's own settings
    // folder, not with the temporary home.
    EXPECT_EQ (CrashLog::getDefaultFolder(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                                 .getChildFile ("Zarvin")
                                                 .getChildFile ("Crash Reports"));
}

TEST (CrashLog, ALinkInTheLogsPlaceIsNotFollowed)
{
    zarvin::test::PrivateTempFolder temp;
    const auto folder = temp.get().getChildFile ("Crash Reports");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = temp.get().getChildFile ("victim.txt");
    ASSERT_TRUE (target.replaceWithText ("untouched"));

    // A link for this minute and the next, where the log would go.
    const auto now = std::time (nullptr);

    // The minute may turn before the child crashes: at 17:05:59 the log may be named for 17:06.
    // Adding 60 seconds gives exactly the next name.
    for (const auto t : {now, now + 60})
        ASSERT_TRUE (
            target.createSymbolicLink (folder.getChildFile ("Zarvin Crash Log - " + stampText (t) + ".txt"), true));

    const auto outcome = runCrashHelper ({folder.getFullPathName(), "1", "segv"});
    ASSERT_TRUE (outcome.started);
    EXPECT_EQ (outcome.signal, SIGKILL);
    EXPECT_EQ (target.loadFileAsString(), "untouched");
}

TEST (CrashLog, WritingInProcessGivesTheSameTextAndReplacesALogOfTheSameMinute)
{
    zarvin::test::PrivateTempFolder temp;
    const auto folder = temp.get().getChildFile ("Zarvin").getChildFile ("Crash Reports");
    // The start time is shared by the whole process. It is put back before the first ASSERT, which
    // could otherwise leave the test with the changed value.
    const auto savedStart = appStartTimeMs.load();

    // writeCrashLog takes no folder, so prepare has to name it first.
    CrashLog::prepare (folder);
    appStartTimeMs = juce::Time::currentTimeMillis() - 61 * 1000;

    writeCrashLog();
    writeCrashLog();
    appStartTimeMs = savedStart;

    const auto logs = logsIn (folder);
    ASSERT_GE (logs.size(), 1);
    ASSERT_LE (logs.size(), 2) << "two logs only when the minute turned in between";

    const auto text = logs[0].loadFileAsString();
    EXPECT_TRUE (text.contains ("Time Since Zarvin Started: 1 min 1 sec\r\n")) << text;
    EXPECT_TRUE (text.contains ("zarvin_crash_log_tests")) << text;
}

TEST (CrashLog, TheCrashReportEndpointFollowsTheWebServiceAddress)
{
    // The settings object lives on this stack, so the instance must be cleared before the test
    // ends. EXPECT is used because it does not return early and skip that. Clearing it also sets
    // up the second case, where the endpoint falls back to the default address.
    zarvin::test::PrivateTempFolder temp;
    SettingsInterface settings (temp.get());
    SettingsInterface::setInstance (&settings);
    settings.setValue (SettingsIds::WebServiceAddress, "http://127.0.0.1:9");
    EXPECT_EQ (CrashLog::getCrashReportEndpoint(), "http://127.0.0.1:9/api/report-crash/");
    SettingsInterface::setInstance (nullptr);
    EXPECT_EQ (CrashLog::getCrashReportEndpoint(), WebService::defaultAddress + "/api/report-crash/");
    EXPECT_EQ (CrashLog::fileNamePrefix, "Zarvin Crash Log - ");
}
