/*
 * Measures how steadily a stream's packets arrive. Each packet is counted and its distance from
 * the one before goes into a ring of intervals, from which the jitter is renewed every
 * updatePeriod packets. updateRate turns the count into a rate and adds it, with the latest
 * jitter, to the histories.
 */
#include "diagnostics/StreamAnalyser.h"

#include <chrono>

namespace
{
float sanitisedRate (float expectedRate) noexcept
{
    return expectedRate >= 1.0f ? expectedRate : 1.0f; // NaN too
}
} // namespace

StreamAnalyser::StreamAnalyser (const std::string& streamName, float expectedRate)
    : name (juce::String::fromUTF8 (streamName.c_str()))
    , updatePeriod ((int) juce::jmin (sanitisedRate (expectedRate), 1.0e9f))
{
    // The ring starts with the expected spacing, 10 ms at a rate of 100, so early jitter is not
    // worked out from zeros.
    const auto expectedIntervalMs = 1000.0f / sanitisedRate (expectedRate);
    for (auto& interval : intervalsMs)
        interval = expectedIntervalMs;
}

void StreamAnalyser::packetReceived() noexcept
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    packetReceivedAt ((int64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (now).count());
}

void StreamAnalyser::packetReceivedAt (int64_t nowNs) noexcept
{
    packetCount.fetch_add (1, std::memory_order_relaxed);

    // The first packet of a stream has no interval.
    if (packetsSeen != 0)
    {
        intervalsMs[intervalIndex] = (float) ((double) (nowNs - lastPacketTimeNs) / 1000000.0);
        intervalIndex = (intervalIndex + 1) % numIntervals;
    }

    lastPacketTimeNs = nowNs;
    ++packetsSeen;

    // The period equals the expected rate, so the jitter is renewed about once a second; it is at
    // least 1, so the remainder is defined.
    if (packetsSeen % (uint64_t) updatePeriod == 0)
        updateJitter();
}

void StreamAnalyser::updateJitter() noexcept
{
    float largest = intervalsMs[0];
    double sum = 0.0;

    for (auto interval : intervalsMs)
    {
        largest = juce::jmax (largest, interval);
        sum += interval;
    }

    // The jitter is how far the largest interval exceeds the mean: a mean of 10 ms and a largest
    // of 15 give 0.5.
    const auto mean = sum * (1.0 / numIntervals);

    // Packets stamped with the same time would otherwise give inf or NaN.
    jitter.store (mean > 0.0 ? (float) (largest / mean - 1.0) : 0.0f, std::memory_order_relaxed);
}

void StreamAnalyser::updateRate (float elapsedSeconds)
{
    float newRate = 0.0f;

    // exchange reads and clears the count in one step, so a packet arriving meanwhile is not lost.
    // Without elapsed time the count stays for the next call.
    if (elapsedSeconds > 0.0f)
        newRate = (float) packetCount.exchange (0, std::memory_order_relaxed) / elapsedSeconds;

    rate.store (newRate, std::memory_order_relaxed);
    rateHistory.push (newRate);
    jitterHistory.push (getJitter());
}

StatisticHistory& StreamAnalyser::getBuffer (int statisticId) noexcept
{
    return statisticId == 1 ? jitterHistory : rateHistory;
}
