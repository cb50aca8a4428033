#include "support/MessageLoop.h"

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

} // namespace zarvin::test
