#include "gloves/XoscGlovePulseTimer.h"

#include "gloves/Xosc.h"

XoscGlovePulseTimer::XoscGlovePulseTimer (Xosc& boardToUse)
    : juce::Thread ("PulseTimer")
    , board (boardToUse)
{
}

XoscGlovePulseTimer::~XoscGlovePulseTimer()
{
    stop();
}

void XoscGlovePulseTimer::setPulseCount (int count)
{
    const juce::ScopedLock lock (countLock);
    pulseCount = count;

    if (playing)
        return; // the running loop picks the new count up

    // A thread that has just left its loop is still "running" for a moment,
    // and starting it then would do nothing: join it first.
    stopThread (2000);
    playing = true;
    startThread();
}

void XoscGlovePulseTimer::stop()
{
    stopThread (2000);
}

void XoscGlovePulseTimer::run()
{
    for (;;)
    {
        {
            const juce::ScopedLock lock (countLock);
            if (pulseCount <= 0 || threadShouldExit())
            {
                playing = false;
                return;
            }

            --pulseCount;
        }

        board.pulseOutput (firstOutput);
        board.pulseOutput (secondOutput);
        wait (pulseIntervalMs); // woken at once by stopThread
    }
}
