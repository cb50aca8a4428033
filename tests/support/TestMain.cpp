// One JUCE runtime per test process: the main thread is the message thread.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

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

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

#if ZARVIN_TEST_HAVE_X11
    if (std::getenv ("DISPLAY") != nullptr)
        XSetErrorHandler (ignoreXError);
#endif

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
