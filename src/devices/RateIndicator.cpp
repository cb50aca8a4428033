/*
 * Receive threads add to one atomic counter per channel, and a one-second timer on the message
 * thread empties the counters into rates, a total and their histories. The plain members need no
 * lock because the message thread alone uses them; the counters are the state both sides share.
 */
#include "devices/RateIndicator.h"

RateIndicator::RateIndicator (int numChannelsToUse, juce::StringArray names)
    : numChannels (juce::jmax (0, numChannelsToUse))
    , counts (new std::atomic<int>[(size_t) juce::jmax (1, numChannels)])
    , rateHistories ((size_t) numChannels)
    , channelNames (std::move (names))
{
    for (int i = 0; i < numChannels; ++i)
    {
        counts[(size_t) i].store (0);
        rates.add (0.0f);
    }

    // A non-empty list is kept as given, even when its length differs from numChannels.
    if (channelNames.isEmpty())
        for (int i = 1; i <= numChannels; ++i)
            channelNames.add ("Rate " + juce::String (i));

    lastTick = juce::Time::getHighResolutionTicks();
    startTimer (1000);
}

RateIndicator::~RateIndicator()
{
    stopTimer();
}

void RateIndicator::countEvent (int channel) noexcept
{
    if (juce::isPositiveAndBelow (channel, numChannels))
        counts[(size_t) channel].fetch_add (1, std::memory_order_relaxed);
}

// Exchange reads and zeroes a counter in one step, so an event arriving meanwhile falls into the
// next interval and is not lost. 50 events over 1.25 s give a rate of 40.
void RateIndicator::update (double elapsedSeconds)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    totalRate = 0.0f;

    for (int i = 0; i < numChannels; ++i)
    {
        float rate = 0.0f;

        // A zero interval would divide by zero; its packets then count in the next second.
        if (elapsedSeconds > 0.0)
            rate = (float) (counts[(size_t) i].exchange (0, std::memory_order_relaxed) / elapsedSeconds);

        rates.set (i, rate);
        totalRate += rate;
    }

    for (int i = 0; i < numChannels; ++i)
        rateHistories[(size_t) i].push (rates[i]);

    totalHistory.push (totalRate);
}

float RateIndicator::getRate (int channel) const noexcept
{
    return rates[channel];
}

const RateIndicator::History& RateIndicator::getRateHistory (int channel) const noexcept
{
    JUCE_ASSERT_MESSAGE_THREAD;
    // Static, so the reference returned for an out-of-range channel stays valid.
    static const History empty;
    return juce::isPositiveAndBelow (channel, numChannels) ? rateHistories[(size_t) channel] : empty;
}

void RateIndicator::timerCallback()
{
    // The timer can fire late, so the rate is divided by measured time, not by a nominal second.
    const auto now = juce::Time::getHighResolutionTicks();
    const auto seconds = juce::Time::highResolutionTicksToSeconds (now - lastTick);
    lastTick = now;
    update (seconds);
}
