// One JUCE runtime per test process: the main thread is the message thread.

#include "support/TestMain.h"
#include "support/ExpectedAssertions.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>

#if ZARVIN_TEST_HAVE_X11
#include <X11/Xlib.h>

namespace
{
// A test binary is not a JUCEApplication, so JUCE does not install its own
// X error handler; Xlib's default one kills the process on harmless errors
// such as BadAtom when a real window is shown under Xvfb.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace
#endif

namespace
{
std::atomic<int> expectingAssertions{0};
std::atomic<int> expectedAssertions{0};

/** Turns a failed check of the program's own code (a jassert,
    JUCE_ASSERT_MESSAGE_THREAD or ZARVIN_ASSERT_DEVICE_THREAD in a file of
    ours) into a failure of the test that runs, whichever thread it fails on;
    without it a debug build only prints it. JUCE's checks of its own files
    and missing hooks are printed only. */
class AssertionsFailTests : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;

        const juce::String prefix ("JUCE Assertion failure in ");

        const auto place = message.substring (prefix.length());

        // Suites run parts of the program without its composition root: a hook
        // they did not install is reported on the error stream by reportMissingHook.
        if (!message.startsWith (prefix) || place.startsWith ("juce_") || place.startsWith ("MissingHook.h:"))
            return;

        if (expectingAssertions.load() > 0)
        {
            ++expectedAssertions;
            return;
        }

        ++failures;
        ADD_FAILURE() << message;
    }

    std::atomic<int> failures{0};
};
} // namespace

namespace zarvin::test
{
ExpectedAssertions::ExpectedAssertions()
    : countAtStart (expectedAssertions.load())
{
    ++expectingAssertions;
}

ExpectedAssertions::~ExpectedAssertions()
{
    --expectingAssertions;
}

int ExpectedAssertions::getCount() const
{
    return expectedAssertions.load() - countAtStart;
}
} // namespace zarvin::test

int zarvin::test::runTests (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // A write to a socket or pipe whose reader has gone fails with EPIPE instead of ending
    // the run. Without DISPLAY, JUCE tries ":0", which may be a window test's Xvfb that
    // refuses us or is just stopping; Xlib then writes to a closed connection.
    std::signal (SIGPIPE, SIG_IGN);

#if ZARVIN_TEST_HAVE_X11
    if (std::getenv ("DISPLAY") != nullptr)
        XSetErrorHandler (ignoreXError);
#endif

    AssertionsFailTests assertions;
    juce::Logger::setCurrentLogger (&assertions);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }

    juce::Logger::setCurrentLogger (nullptr);

    // One that failed outside a test (while the program shut down) fails the run.
    if (assertions.failures.load() > 0 && result == 0)
    {
        std::cerr << assertions.failures.load() << " assertion(s) failed" << std::endl;
        result = 1;
    }

    return result;
}
