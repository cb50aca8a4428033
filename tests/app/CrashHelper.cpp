// A program that prepares the crash log and then crashes for real, for the
// crash log tests.
//
// Usage: zarvin_crash_helper <folder|default> <uptime-seconds> <segv|thread|abort|overflow>

#include "app/CrashLog.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <thread>

namespace
{
/** Reads a page that may not be read: a real SIGSEGV, with no undefined
    behaviour a sanitizer would stop at first. */
[[noreturn]] void touchForbiddenPage()
{
    auto* page = static_cast<volatile int*> (::mmap (nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    std::printf ("%d\n", page[1]);
    std::abort();
}

/** Calls itself until the stack runs out: a real stack overflow (the frame
    is used after the call, so no optimiser turns it into a loop). */
int overflowTheStack (volatile char* previous, long depth)
{
    // Far beyond any stack: the bound is never reached.
    if (depth > 1000000000L)
        return 0;

    volatile char frame[1024];
    frame[0] = previous != nullptr ? previous[0] : 1;
    return overflowTheStack (frame, depth + 1) + frame[0];
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
        return 2;

    const juce::String folder (argv[1]), mode (argv[3]);
    appStartTimeMs = juce::Time::currentTimeMillis() - (juce::int64) (std::atof (argv[2]) * 1000.0);

    if (folder == "default")
        CrashLog::install();
    else
        CrashLog::install (juce::File (folder));

    if (mode == "segv")
        touchForbiddenPage();

    if (mode == "thread")
    {
        std::thread crashing (touchForbiddenPage);
        crashing.join();
    }

    if (mode == "overflow")
        return overflowTheStack (nullptr, 0);

    if (mode == "abort")
        std::abort();

    return 3;
}
