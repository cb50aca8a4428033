#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** Milliseconds since 1970 when the program started: set during static
    initialisation and again by the application object's constructor. The
    crash log measures the uptime from it. */
extern std::atomic<juce::int64> appStartTimeMs;

/** The crash log: when the program crashes, a short plain-text log goes into
    the folder "Crash Reports" of the folder "Zarvin" in the user's
    application-data folder, named "Zarvin Crash Log - " + the local time of
    the crash ("%Y-%m-%d-%H-%M") + ".txt", with "\r\n" line ends:

        Time: <the local date and time as juce::Time::toString gives them>
        Zarvin Version: 1.0.8
        Time Since Zarvin Started: <as juce::RelativeTime::getDescription words it, "0" under 1 ms>
        Operating System: <juce::SystemStats::getOperatingSystemName>
        <empty line>
        <the stack backtrace of the crashing thread, one frame per line>

    The writer runs inside a signal handler, on the crashing thread, while
    other threads may still run and may hold any lock: it allocates nothing,
    takes no lock and uses no stdio. Everything it needs is prepared at
    start-up (install): the folder's path, the operating system's name, the
    local time's offset from UTC (so a crash during a change to or from
    daylight saving time is stamped with the offset of the start) and a
    scratch file for the backtrace. The log is opened without following a
    link in its place, readable by the user only. */
namespace CrashLog
{
inline const juce::String fileNamePrefix{"Zarvin Crash Log - "};

/** The folder "Crash Reports" inside the folder "Zarvin" of the user's application-data folder. */
juce::File getDefaultFolder();

/** The crash-report endpoint of the web service the settings name (message thread). */
juce::String getCrashReportEndpoint();

/** Prepares the writer for the folder (created at the crash when missing) and
    installs the crash handler for the signals a crash raises (SIGSEGV, SIGBUS,
    SIGILL, SIGFPE, SIGABRT, SIGSYS). The handler runs on an alternate signal
    stack, so that a stack overflow of the calling thread (the message thread)
    still leaves a log; it ends the process with SIGKILL. Message thread, at
    start-up. */
void install (const juce::File& folder = getDefaultFolder());

/** Prepares the writer without installing the handler. */
void prepare (const juce::File& folder);

//==============================================================================
// The writer's pieces, which run inside the signal handler; here for tests.

/** Room for one formatted line. */
constexpr size_t lineCapacity = 256;

/** A fixed buffer that texts are appended to without allocating; what does
    not fit is cut off. Safe in a signal handler. */
struct LineBuffer
{
    char text[lineCapacity] = {};
    size_t length = 0;

    void append (const char* s) noexcept;
    void appendNumber (long long value, int minDigits = 1) noexcept;
};

/** The local calendar time of seconds since 1970, shifted by the offset. */
struct CalendarTime
{
    int year, month /* 0-11 */, day, hours, minutes, seconds;
};

CalendarTime toCalendarTime (long long secondsSince1970, long utcOffsetSeconds) noexcept;

/** What juce::Time::toString (true, true) gives for that local time. */
void appendTimeText (LineBuffer& line, const CalendarTime& time) noexcept;

/** What juce::RelativeTime (seconds).getDescription ("0") gives. */
void appendUptimeText (LineBuffer& line, double seconds) noexcept;

/** The file-name stamp "%Y-%m-%d-%H-%M". */
void appendStamp (LineBuffer& line, const CalendarTime& time) noexcept;
} // namespace CrashLog

/** Writes one crash log as above. Safe in a signal handler; does nothing
    before CrashLog::prepare or install. */
void writeCrashLog() noexcept;
