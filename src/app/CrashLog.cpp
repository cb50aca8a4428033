/*
 * Writes a plain-text log when the process gets a crash signal. The work is split in two: at
 * start-up prepare fills one shared struct with the texts and the scratch file, and installHandler
 * sets up the signal stack and the handler; at the crash the handler calls writeCrashLog, which
 * works from what was prepared and formats, opens and writes through system calls. The ready flag
 * joins the halves, as the writer does nothing until prepare has set it. The time and number
 * helpers build their text in fixed buffers, so they can run inside the handler.
 */
#include "app/CrashLog.h"

#include "app/ShellConstants.h"
#include "app/WebService.h"
#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

std::atomic<juce::int64> appStartTimeMs{juce::Time::currentTimeMillis()};

namespace CrashLog
{
namespace
{
// A deeper stack is cut to its 128 innermost frames.
constexpr int maxFrames = 128;

/** Everything the writer needs, made before any crash. */
struct Prepared
{
    char folder[PATH_MAX] = {};
    char prefix[64] = {};
    char version[32] = {};
    LineBuffer operatingSystemLine;
    long utcOffsetSeconds = 0;
    int scratch = -1;
    std::atomic<bool> ready{false};
    /** Set by the first crashing thread; a second one waits for the process to end. */
    std::atomic_flag writing = ATOMIC_FLAG_INIT;
};

Prepared prepared;

const char* const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Cuts the text at capacity - 1 bytes, so a 32-byte field takes 31 bytes and the closing zero;
// capacity must be at least 1.
void copyText (char* destination, size_t capacity, const juce::String& text)
{
    const auto utf8 = text.toStdString();
    const auto length = std::min (utf8.size(), capacity - 1);
    std::memcpy (destination, utf8.data(), length);
    destination[length] = 0;
}

void writeLine (int fd, LineBuffer& line) noexcept
{
    line.append ("\r\n");
    zarvin::platform::writeAll (fd, line.text, line.length);
}

/** Creates every missing folder of the path, the last one included. */
void createFolders (const char* path) noexcept
{
    char partial[PATH_MAX];
    const auto length = std::strlen (path);

    if (length == 0 || length >= sizeof (partial))
        return;

    std::memcpy (partial, path, length + 1);

    // Starts at 1 to pass over the leading slash and runs onto the closing zero, so "/a/b" makes
    // "/a" and then "/a/b". A folder that exists makes mkdir fail, which is ignored; a real
    // failure shows when the log cannot be opened.
    for (size_t i = 1; i <= length; ++i)
    {
        if (partial[i] == '/' || partial[i] == 0)
        {
            const auto kept = partial[i];
            partial[i] = 0;
            ::mkdir (partial, 0700);
            partial[i] = kept;
        }
    }
}

/** The backtrace, written by the C library into the scratch file (it needs
    no allocation there), then copied with "\r\n" line ends. */
void writeBacktrace (int fd) noexcept
{
    void* frames[maxFrames];
    const auto count = ::backtrace (frames, maxFrames);
    const auto scratch = prepared.scratch;

    // Without a usable scratch file the frames go straight into the log, with plain "\n" line
    // ends.
    if (scratch < 0 || ::ftruncate (scratch, 0) != 0 || ::lseek (scratch, 0, SEEK_SET) != 0)
    {
        ::backtrace_symbols_fd (frames, count, fd);
        return;
    }

    ::backtrace_symbols_fd (frames, count, scratch);

    // Writing moved the file position to the end, so reading needs it back at the start.
    if (::lseek (scratch, 0, SEEK_SET) != 0)
        return;

    // If all 512 bytes read were line feeds, they would grow to 1024, which still fits the output
    // buffer.
    char in[512], out[1100];

    for (;;)
    {
        const auto n = ::read (scratch, in, sizeof (in));

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            break;

        size_t used = 0;

        for (ssize_t i = 0; i < n; ++i)
        {
            if (in[i] == '\n')
                out[used++] = '\r';

            out[used++] = in[i];
        }

        zarvin::platform::writeAll (fd, out, used);
    }
}

/** Where the handler runs: a stack overflow leaves the crashing thread no
    stack of its own to run it on. Below it, one page no one may touch. */
constexpr size_t alternateStackBytes = 256 * 1024;

/** The signals a crash raises, as JUCE's own handler lists them. */
constexpr int crashSignals[] = {SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS};

void handleCrash (int)
{
    writeCrashLog();

    // The process ends here, as it did under JUCE's handler: nothing the crash
    // left half done may run on.
    ::kill (::getpid(), SIGKILL);
}

/** Gives the calling thread the alternate stack (once). */
void useAlternateStack()
{
    static void* stack = nullptr;

    if (stack == nullptr)
    {
        const auto page = (size_t)::sysconf (_SC_PAGESIZE);
        auto* memory = ::mmap (nullptr, alternateStackBytes + page, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);

        // With no alternate stack the handler still gets installed and runs on the thread's
        // ordinary stack.
        if (memory == MAP_FAILED)
            return;

        // The stack grows down: an overflow of the handler itself meets the guard page.
        ::mprotect (memory, page, PROT_NONE);
        // The usable part begins above the guard page, hence the extra page in the mapping.
        stack = static_cast<char*> (memory) + page;
    }

    stack_t alternate{};
    alternate.ss_sp = stack;
    alternate.ss_size = alternateStackBytes;
    alternate.ss_flags = 0;
    ::sigaltstack (&alternate, nullptr);
}

void installHandler()
{
    useAlternateStack();

    struct sigaction action
    {
    };

    action.sa_handler = handleCrash;
    // The kernel switches to the alternate stack only for handlers that carry this flag.
    action.sa_flags = SA_ONSTACK;
    ::sigemptyset (&action.sa_mask);

    // A crash inside the handler itself ends the process at once instead of
    // running the handler again.
    for (const auto number : crashSignals)
        ::sigaddset (&action.sa_mask, number);

    for (const auto number : crashSignals)
        ::sigaction (number, &action, nullptr);
}
} // namespace

//==============================================================================
void LineBuffer::append (const char* s) noexcept
{
    while (*s != 0 && length < lineCapacity - 1)
        text[length++] = *s++;

    text[length] = 0;
}

// Collects the digits from the lowest up and then turns them round. minDigits counts digits
// without the sign: 7 with 2 gives "07".
void LineBuffer::appendNumber (long long value, int minDigits) noexcept
{
    char digits[24];
    int count = 0;
    const bool negative = value < 0;
    // Negating as unsigned keeps the smallest long long from overflowing.
    auto magnitude = negative ? 0ull - (unsigned long long) value : (unsigned long long) value;

    do
    {
        digits[count++] = (char) ('0' + (int) (magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0 && count < (int) sizeof (digits));

    while (count < minDigits && count < (int) sizeof (digits))
        digits[count++] = '0';

    if (negative)
        append ("-");

    char reversed[25];

    for (int i = 0; i < count; ++i)
        reversed[i] = digits[count - 1 - i];

    reversed[count] = 0;
    append (reversed);
}

CalendarTime toCalendarTime (long long secondsSince1970, long utcOffsetSeconds) noexcept
{
    const auto local = secondsSince1970 + utcOffsetSeconds;
    auto days = local / 86400;
    auto rest = local % 86400;

    // Division rounds toward zero, so times before 1970 need a step back: -1 s becomes day -1 with
    // 86399 s, which is 23:59:59 on 31 December 1969.
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }

    // Days to a civil date in the proleptic Gregorian calendar.
    days += 719468;
    // Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
    // days. Day 0 becomes 719468: era 4, day of era 135080, year of era 369, day of year 306,
    // shifted month 10, which ends as 1 January 1970.
    const auto era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = (unsigned long long) (days - era * 146097);
    const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const auto shiftedMonth = (5 * dayOfYear + 2) / 153;
    const auto day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    // Shifted month 0 is March, so 10 and 11 are January and February and belong to the next
    // calendar year.
    const auto month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const auto year = (long long) yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    return {(int) year, (int) month - 1, (int) day, (int) (rest / 3600), (int) (rest % 3600 / 60), (int) (rest % 60)};
}

void appendTimeText (LineBuffer& line, const CalendarTime& time) noexcept
{
    // 0 gives 12 am, 12 gives 12 pm and 13 gives 1 pm.
    const auto hours12 = time.hours == 0 ? 12 : (time.hours <= 12 ? time.hours : time.hours - 12);

    line.appendNumber (time.day);
    line.append (" ");
    line.append (monthNames[juce::jlimit (0, 11, time.month)]);
    line.append (" ");
    line.appendNumber (time.year);
    line.append (" ");
    line.appendNumber (hours12);
    line.append (":");
    line.appendNumber (time.minutes, 2);
    line.append (":");
    line.appendNumber (time.seconds, 2);
    line.append (time.hours >= 12 ? "pm" : "am");
}

void appendUptimeText (LineBuffer& line, double seconds) noexcept
{
    if (std::abs (seconds) < 0.001)
    {
        line.append ("0");
        return;
    }

    if (seconds < 0)
    {
        line.append ("-");
        // Calls itself once at most, as the negated value is positive.
        appendUptimeText (line, -seconds);
        return;
    }

    // Beyond about 31 years the integer conversions below would overflow.
    seconds = std::min (seconds, 1.0e9);
    // Counts the units written. After weeks and days, smaller units are tried only while fewer
    // than two are there, and units of 0 are left out: 90061 s gives "1 day 1 hr", 3605 s gives "1
    // hr 5 secs".
    int fields = 0;

    auto field = [&line, &fields] (int n, const char* singular, const char* plural)
    {
        if (fields++ > 0)
            line.append (" ");

        line.appendNumber (n);
        line.append (n == 1 ? singular : plural);
    };

    if (const auto weeks = (int) (seconds / (60.0 * 60.0 * 24.0 * 7.0)); weeks > 0)
        field (weeks, " week", " weeks");

    if (const auto days = ((int) (seconds / (60.0 * 60.0 * 24.0))) % 7; days > 0)
        field (days, " day", " days");

    if (fields < 2)
    {
        if (const auto hours = ((int) (seconds / (60.0 * 60.0))) % 24; hours > 0)
            field (hours, " hr", " hrs");

        if (fields < 2)
        {
            if (const auto minutes = ((int) (seconds / 60.0)) % 60; minutes > 0)
                field (minutes, " min", " mins");

            if (fields < 2)
            {
                if (const auto wholeSeconds = ((int) seconds) % 60; wholeSeconds > 0)
                    field (wholeSeconds, " sec", " secs");

                if (fields == 0)
                {
                    // Reached only under one second: 0.25 gives "250 ms".
                    line.appendNumber (((int) (juce::int64) (seconds * 1000.0)) % 1000);
                    line.append (" ms");
                }
            }
        }
    }
}

// CrashReports reads this stamp back as five fields split at "-", so a change of the format must
// be made in both places.
void appendStamp (LineBuffer& line, const CalendarTime& time) noexcept
{
    line.appendNumber (time.year, 4);
    line.append ("-");
    line.appendNumber (time.month + 1, 2);
    line.append ("-");
    line.appendNumber (time.day, 2);
    line.append ("-");
    line.appendNumber (time.hours, 2);
    line.append ("-");
    line.appendNumber (time.minutes, 2);
}

//==============================================================================
juce::File getDefaultFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Zarvin")
        .getChildFile ("Crash Reports");
}

juce::String getCrashReportEndpoint()
{
    return WebService::getEndpoint (WebService::crashReportPath);
}

void prepare (const juce::File& folder)
{
    // While the fields change, a crash writes no log rather than a mixed one. If the path is too
    // long the flag stays false and the writer stays off.
    prepared.ready = false;

    const auto path = folder.getFullPathName();

    // Room is left for the file name.
    if (path.getNumBytesAsUTF8() + 64 >= (size_t) PATH_MAX)
        return;

    copyText (prepared.folder, sizeof (prepared.folder), path);
    copyText (prepared.prefix, sizeof (prepared.prefix), fileNamePrefix);
    copyText (prepared.version, sizeof (prepared.version), Shell::applicationVersion);

    // Cleared first, since append adds to what an earlier prepare left.
    prepared.operatingSystemLine = {};
    prepared.operatingSystemLine.append ("Operating System: ");
    prepared.operatingSystemLine.append (juce::SystemStats::getOperatingSystemName().toRawUTF8());

    const auto now = std::time (nullptr);
    std::tm local{};
    prepared.utcOffsetSeconds = ::localtime_r (&now, &local) != nullptr ? local.tm_gmtoff : 0;

    // Kept when prepare runs again; if the call fails the value stays negative and writeBacktrace
    // writes straight into the log.
    if (prepared.scratch < 0)
        prepared.scratch = ::memfd_create ("zarvin-crash-backtrace", MFD_CLOEXEC);

    // The first backtrace loads the unwinder, which allocates: never first in the handler.
    void* frames[2];
    ::backtrace (frames, 2);

    prepared.ready = true;
}

void install (const juce::File& folder)
{
    prepare (folder);
    installHandler();
}
} // namespace CrashLog

namespace
{
void writeLog() noexcept
{
    using namespace CrashLog;

    timespec now{};
    ::clock_gettime (CLOCK_REALTIME, &now);
    // Both times come from the wall clock, so a clock set back meanwhile can give a negative
    // uptime.
    const auto nowMs = (long long) now.tv_sec * 1000 + now.tv_nsec / 1000000;
    const auto uptimeSeconds = (double) (nowMs - appStartTimeMs.load()) * 0.001;
    const auto local = toCalendarTime (now.tv_sec, prepared.utcOffsetSeconds);

    LineBuffer name;
    name.append (prepared.prefix);
    appendStamp (name, local);
    // The stamp ends at the minute and the file is opened with O_TRUNC, so a second log in the
    // same minute replaces the first.
    name.append (".txt");

    char path[PATH_MAX];
    const auto folderLength = std::strlen (prepared.folder);

    if (folderLength + 1 + name.length + 1 > sizeof (path))
        return;

    std::memcpy (path, prepared.folder, folderLength);
    path[folderLength] = '/';
    std::memcpy (path + folderLength + 1, name.text, name.length + 1);

    createFolders (prepared.folder);

    // Never through a link planted in the log's place.
    const auto fd = ::open (path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (fd < 0)
        return;

    LineBuffer line;
    line.append ("Time: ");
    appendTimeText (line, local);
    writeLine (fd, line);

    line = {};
    line.append ("Zarvin Version: ");
    line.append (prepared.version);
    writeLine (fd, line);

    line = {};
    line.append ("Time Since Zarvin Started: ");
    appendUptimeText (line, uptimeSeconds);
    writeLine (fd, line);

    // writeLine adds one more line end, which makes the empty line before the backtrace.
    line = prepared.operatingSystemLine;
    line.append ("\r\n");
    writeLine (fd, line);

    writeBacktrace (fd);
    ::close (fd);
}
} // namespace

void writeCrashLog() noexcept
{
    using namespace CrashLog;

    // The acquire pairs with the store at the end of prepare, so the prepared texts are visible on
    // whichever thread crashed.
    if (!prepared.ready.load (std::memory_order_acquire))
        return;

    // A second thread crashing meanwhile waits: the handler that called this
    // ends the process once the first log is written.
    while (prepared.writing.test_and_set (std::memory_order_acquire))
    {
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep (&pause, nullptr);
    }

    writeLog();
    // Lets a later direct call write again when the process goes on.
    prepared.writing.clear (std::memory_order_release);
}
