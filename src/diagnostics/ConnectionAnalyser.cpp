#include "diagnostics/ConnectionAnalyser.h"

ConnectionAnalyser::ConnectionAnalyser (Device* ownerDevice)
    : owner (ownerDevice)
{
    statistics[packetRate] = { true, true, 0.0f, "Packet Rate", "Hz" };
    statistics[packetIntervalJitter] = { true, false, 50.0f, "Packet Interval Jitter", {} };
    statistics[packetSequenceDivergence] = { false, true, 0.0f, "Packet Sequence Divergence", {} };
}

ConnectionAnalyser::~ConnectionAnalyser()
{
    stopTimer();
}

std::shared_ptr<StreamAnalyser> ConnectionAnalyser::addStream (const std::string& name, float expectedRate)
{
    jassert (! isTimerRunning()); // the stream list is read without a lock once sampling runs
    streams.push_back (std::make_shared<StreamAnalyser> (name, expectedRate));
    return streams.back();
}

void ConnectionAnalyser::start()
{
    startTimer (1000);
}

ConnectionStatistic& ConnectionAnalyser::getStatistic (int statisticId)
{
    return statistics[statisticId];
}

int64_t ConnectionAnalyser::addSequenceNumber (uint64_t sequenceNumber) noexcept
{
    return sequenceCounter.addSequenceNumber (sequenceNumber);
}

std::shared_ptr<StreamAnalyser> ConnectionAnalyser::getStream (int index) const
{
    return juce::isPositiveAndBelow (index, getNumStreams()) ? streams[(size_t) index] : nullptr;
}

StatisticHistory& ConnectionAnalyser::getTotalBuffer (int statisticId) noexcept
{
    return statisticId == packetSequenceDivergence ? divergence : totalRate;
}

juce::int64 ConnectionAnalyser::getTimestamp (int k) const noexcept
{
    return juce::isPositiveAndBelow (k, historySize) ? timestampsMs[(timestampIndex + k) % historySize] : 0;
}

void ConnectionAnalyser::sampleAt (juce::int64 ticks, juce::int64 wallClockMs)
{
    if (! hasTicked)
    {
        hasTicked = true;
        lastTick = ticks;
        return;
    }

    const auto elapsed = (float) juce::Time::highResolutionTicksToSeconds (ticks - lastTick);
    float sum = 0.0f;

    for (auto& stream : streams)
    {
        stream->updateRate (elapsed);
        sum += stream->getRate();
    }

    divergence.push ((float) sequenceCounter.takeDivergence());
    totalRate.push (sum);

    timestampsMs[timestampIndex] = wallClockMs;
    timestampIndex = (timestampIndex + 1) % historySize;

    lastTick = ticks;
}

void ConnectionAnalyser::timerCallback()
{
    sampleAt (juce::Time::getHighResolutionTicks(), juce::Time::currentTimeMillis());
}
