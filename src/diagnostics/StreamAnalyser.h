#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <string>

/** A fixed ring of N samples with no heap storage; a fresh ring reads as N zeros.
    Element k counts from the oldest slot (k = N - 1 is the newest sample). */
template <typename T, int N>
class CircularBuffer
{
public:
    void push (T value) noexcept
    {
        data[writeIndex] = value;
        writeIndex = (writeIndex + 1) % N;
    }

    T get (int k) const noexcept { return juce::isPositiveAndBelow (k, N) ? data[(writeIndex + k) % N] : T{}; }

    /** The largest of elements from..to (both included), never below 0; 0 when from > to. */
    T getMaximum (int from, int to) const noexcept
    {
        T result{};
        for (int k = juce::jmax (0, from); k <= juce::jmin (N - 1, to); ++k)
            result = juce::jmax (result, get (k));
        return result;
    }

    int getWriteIndex() const noexcept { return writeIndex; }
    static constexpr int size() noexcept { return N; }

private:
    int writeIndex = 0;
    T data[N]{};
};

using StatisticHistory = CircularBuffer<float, 7200>;

/** The packet rate and interval jitter of one packet stream of a device.
    Threads: packetReceived on the device's receiving thread only; updateRate
    and the histories on the message thread; getRate and getJitter anywhere. */
class StreamAnalyser
{
public:
    static constexpr int numIntervals = 256;

    /** expectedRate is the packets per second the device is expected to send;
        rates below 1 are taken as 1, so the jitter period is never 0. */
    StreamAnalyser (const std::string& name, float expectedRate);

    /** Counts one packet at the steady clock's current time. */
    void packetReceived() noexcept;

    /** Counts one packet that arrived at nowNs nanoseconds of a steady clock. */
    void packetReceivedAt (int64_t nowNs) noexcept;

    /** The stream's part of the one-second sample: rate = packets / elapsedSeconds,
        then one rate and one jitter value are appended to the histories. A
        non-positive time records rate 0 and keeps the packets for the next sample. */
    void updateRate (float elapsedSeconds);

    /** The jitter ring for id 1, the rate ring for every other id. */
    StatisticHistory& getBuffer (int statisticId) noexcept;

    const juce::String& getName() const noexcept { return name; }
    float getRate() const noexcept { return rate.load (std::memory_order_relaxed); }
    float getJitter() const noexcept { return jitter.load (std::memory_order_relaxed); }

private:
    void updateJitter() noexcept;

    const juce::String name;
    std::atomic<int> packetCount{0};
    std::atomic<float> rate{0.0f};
    StatisticHistory rateHistory;
    StatisticHistory jitterHistory;
    int64_t lastPacketTimeNs = 0;
    int intervalIndex = 0;
    float intervalsMs[numIntervals];
    uint64_t packetsSeen = 0;
    const int updatePeriod;
    std::atomic<float> jitter{0.0f};

    JUCE_DECLARE_NON_COPYABLE (StreamAnalyser)
};
