#include "support/MessageLoop.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace zarvin::test
{

namespace
{
// Far beyond anything a loaded machine needs; only a stuck loop reaches it.
constexpr double stuckLoopMs = 60000.0;
} // namespace

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

void pumpFor (int milliseconds)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();

    // Messages are dispatched in the order they were posted: once the marker
    // has run, so has everything posted before this call, however long a
    // loaded machine kept this thread from running.
    auto markerRan = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([markerRan] { *markerRan = true; });

    for (;;)
    {
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

        if ((elapsed >= milliseconds && markerRan->load()) || elapsed >= stuckLoopMs)
            return;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
}

MessageLoopGaps::MessageLoopGaps (int periodMs)
{
    restart();
    startTimer (periodMs);
}

MessageLoopGaps::~MessageLoopGaps()
{
    stopTimer();
}

void MessageLoopGaps::restart()
{
    last = juce::Time::getMillisecondCounterHiRes();
    longest = 0.0;
    ticks.clear();
}

double MessageLoopGaps::getLongestGapBetween (double startMs, double endMs) const
{
    double longestThere = 0.0;
    double previous = startMs;

    for (const auto tick : ticks)
    {
        if (tick <= startMs)
            continue;

        longestThere = juce::jmax (longestThere, juce::jmin (tick, endMs) - previous);
        previous = tick;

        if (tick >= endMs)
            return longestThere;
    }

    return juce::jmax (longestThere, endMs - previous);
}

void MessageLoopGaps::skipHeldByTest()
{
    last = juce::Time::getMillisecondCounterHiRes();
}

bool MessageLoopGaps::tickedBetween (double startMs, double endMs) const
{
    return std::any_of (ticks.begin(), ticks.end(), [=] (double t) { return t > startMs && t < endMs; });
}

void MessageLoopGaps::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    longest = juce::jmax (longest, now - last);
    last = now;
    ticks.push_back (now);
}

} // namespace zarvin::test
