#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/** Turns per-packet counts into packet rates, once a second, per channel and in
    total, and keeps the last 256 seconds of each.
    Threads: countEvent from any (receive) thread; everything else on the
    message thread only. */
class RateIndicator : private juce::Timer
{
public:
    static constexpr int historySize = 256;

    /** The last 256 rates in a ring; position is the slot written next. */
    struct History
    {
        float values[historySize]{};
        uint8_t position = 0;

        void push (float value) noexcept { values[position++] = value; }
    };

    /** With an empty names list, channel i (from 1) is named "Rate i". The
        timer starts at once with a period of one second. */
    RateIndicator (int numChannels, juce::StringArray channelNames = {});
    ~RateIndicator() override;

    /** Counts one packet on a channel; lock-free. Out-of-range channels are ignored. */
    void countEvent (int channel) noexcept;

    /** Takes every channel's count and turns it into a rate over elapsedSeconds.
        The timer calls this with the measured time since the last call; a
        non-positive time records rates of 0 and keeps the counts for the next. */
    void update (double elapsedSeconds);

    int getNumChannels() const noexcept { return numChannels; }
    float getRate (int channel) const noexcept;
    float getTotalRate() const noexcept { return totalRate; }
    const History& getRateHistory (int channel) const noexcept;
    const History& getTotalHistory() const noexcept { return totalHistory; }
    const juce::StringArray& getChannelNames() const noexcept { return channelNames; }

private:
    void timerCallback() override;

    const int numChannels;
    std::unique_ptr<std::atomic<int>[]> counts;
    juce::Array<float> rates;
    juce::int64 lastTick = 0;
    std::vector<History> rateHistories;
    float totalRate = 0.0f;
    History totalHistory;
    juce::StringArray channelNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RateIndicator)
};
