#pragma once

#include "diagnostics/PacketSequenceCounter.h"
#include "diagnostics/StreamAnalyser.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Device;

/** The description of one connection statistic. */
struct ConnectionStatistic
{
    bool perStream = false;
    bool deviceTotal = false;
    float minimumFullScale = 0.0f;
    juce::String name;
    juce::String unit;
};

/** The packet statistics of one device: per-stream rates and jitter, the total
    rate and the sequence divergence, sampled once a second over two hours.
    Threads: streams are added before start and fed by the receiving thread
    (StreamAnalyser::packetReceived, addSequenceNumber); sampling and every
    history read happen on the message thread. */
class ConnectionAnalyser : private juce::Timer
{
public:
    static constexpr int historySize = StatisticHistory::size();

    enum StatisticId
    {
        packetRate = 0,
        packetIntervalJitter = 1,
        packetSequenceDivergence = 2
    };

    explicit ConnectionAnalyser (Device* owner);
    ~ConnectionAnalyser() override;

    /** Adds a stream; call before start and keep the pointer for the receive path. */
    std::shared_ptr<StreamAnalyser> addStream (const std::string& name, float expectedRate);

    /** Starts the one-second sampling. */
    void start();

    /** An unknown id gets a default, empty entry. */
    ConnectionStatistic& getStatistic (int statisticId);

    /** Receiving thread: the gap to the previous sequence number. */
    int64_t addSequenceNumber (uint64_t sequenceNumber) noexcept;

    int getNumStreams() const noexcept { return (int) streams.size(); }

    /** nullptr for an index outside 0 .. getNumStreams() - 1. */
    std::shared_ptr<StreamAnalyser> getStream (int index) const;

    /** The divergence ring for id 2, the total-rate ring for every other id. */
    StatisticHistory& getTotalBuffer (int statisticId) noexcept;

    /** Wall-clock time (ms since 1970) of element k counted from the oldest; 0 if never written. */
    juce::int64 getTimestamp (int k) const noexcept;

    Device* getOwner() const noexcept { return owner; }

    /** The recorded seconds as CSV, oldest first: time stamp, total rate, every
        stream's rate, every stream's jitter. Sequence divergence is not exported. */
    juce::String createCsv() const;

    /** The owner's "UserDeviceName" + "_" + local time as "dd-Mon-yyyy HH-MM-SS" +
        ".csv", every space made "_", and nothing that names another folder. */
    juce::String makeCsvFileName (juce::Time now = juce::Time::getCurrentTime()) const;

    /** Writes createCsv() as UTF-8 into folder/makeCsvFileName(), replacing a file of
        that name. Returns the file, or a null file when it could not be written. */
    juce::File exportCsv (const juce::File& folder, juce::Time now = juce::Time::getCurrentTime()) const;

    /** The one-second sample at a high-resolution tick count and wall-clock time;
        the timer calls it with the current ones. The first call only stores the ticks. */
    void sampleAt (juce::int64 ticks, juce::int64 wallClockMs);

private:
    void timerCallback() override;

    int timestampIndex = 0;
    juce::int64 timestampsMs[historySize]{};
    Device* const owner;
    std::vector<std::shared_ptr<StreamAnalyser>> streams;
    juce::int64 lastTick = 0;
    bool hasTicked = false;
    std::unordered_map<int, ConnectionStatistic> statistics;
    StatisticHistory totalRate;
    StatisticHistory divergence;
    PacketSequenceCounter sequenceCounter;

    JUCE_DECLARE_NON_COPYABLE (ConnectionAnalyser)
};
