#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace zarvin::test
{

/** Runs the JUCE message loop until condition() holds or timeoutMs passes.
    Returns whether the condition held. Call on the message thread. The
    default bound is generous: a loaded machine under ThreadSanitizer may be
    slow, and a condition that holds returns at once. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 20000);

/** Runs the JUCE message loop for at least the given time, and until every
    message posted before the call has been dispatched. */
void pumpFor (int milliseconds);

/** How long the message loop goes without answering while it lives: a timer on
    the message thread ticks every few milliseconds and records the longest gap
    between two ticks, and when each tick came. Code that holds the message
    thread (or a test that does not pump) shows as a gap. */
class MessageLoopGaps : private juce::Timer
{
public:
    explicit MessageLoopGaps (int periodMs = 5);
    ~MessageLoopGaps() override;

    double getLongestGapMs() const noexcept { return longest; }
    /** The longest time without a tick from startMs to endMs (juce::Time::getMillisecondCounterHiRes). */
    double getLongestGapBetween (double startMs, double endMs) const;
    /** Whether a tick came strictly between the two times (juce::Time::getMillisecondCounterHiRes). */
    bool tickedBetween (double startMs, double endMs) const;
    /** Forgets the gaps so far. */
    void restart();
    /** The test itself has just held the message thread (a tool that sends input
        runs while the loop waits): that time is no gap of the program's. */
    void skipHeldByTest();

private:
    void timerCallback() override;

    double last = 0.0;
    double longest = 0.0;
    std::vector<double> ticks;
};

} // namespace zarvin::test
