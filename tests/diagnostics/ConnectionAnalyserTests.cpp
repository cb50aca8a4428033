/*
 * Drives the packet statistics with made-up clocks, so that the expected results can be worked out
 * by hand. Packets enter a StreamAnalyser through packetReceivedAt in nanoseconds, and jitter is
 * worked out as they arrive. ConnectionAnalyser::sampleAt, given high-resolution ticks and a
 * timestamp in milliseconds, turns the packets counted since the previous tick into rates and adds
 * one entry to the histories. The first sampleAt sets the starting point and records nothing, so
 * tests that expect sampled values call it once before the packets. Histories read from index 0,
 * the oldest slot, to 7199, the newest.
 */
#include "diagnostics/ConnectionAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
constexpr int64_t msNs = 1000000;

// The tick frequency depends on the platform, so seconds are scaled by it at run time and rounded
// to the nearest tick. The result is the first argument of sampleAt.
juce::int64 ticksForSeconds (double seconds)
{
    return (juce::int64) std::llround (seconds * (double) juce::Time::getHighResolutionTicksPerSecond());
}

/** Feeds a stream packets at the given intervals (ms), from t = 1 s. */
void feed (StreamAnalyser& stream, std::initializer_list<double> intervalsMs, int64_t& nowNs)
{
    for (auto interval : intervalsMs)
    {
        // The clock moves before the packet is reported, so the first packet lands one interval
        // after the caller's time. nowNs is a reference, so the next call carries on from the last
        // packet.
        nowNs += (int64_t) std::llround (interval * (double) msNs);
        stream.packetReceivedAt (nowNs);
    }
}
} // namespace

TEST (CircularBuffer, ReadsOldestFirstAndWraps)
{
    auto ring = std::make_unique<StatisticHistory>();
    // Slots that were never written read as 0, so a history can be read over its full length from
    // the start.
    EXPECT_EQ (ring->get (0), 0.0f);
    EXPECT_EQ (ring->get (7199), 0.0f);

    // One push more than the 7200 slots: 7201 overwrites the 1 in the first slot, the write index
    // moves on to 1, and 2 becomes the oldest value.
    for (int i = 1; i <= 7201; ++i)
        ring->push ((float) i);

    EXPECT_EQ (ring->getWriteIndex(), 1);
    EXPECT_EQ (ring->get (7199), 7201.0f);
    EXPECT_EQ (ring->get (0), 2.0f);
    EXPECT_EQ (ring->get (7200), 0.0f); // out of range
}

TEST (CircularBuffer, MaximumOverRanges)
{
    // Eight values fill the ring exactly, so the index in a range is the order of pushing: index 0
    // is 3 and index 7 is 4.
    CircularBuffer<float, 8> ring;
    for (float v : {3.0f, -1.0f, 7.0f, 2.0f, -5.0f, -6.0f, 1.0f, 4.0f})
        ring.push (v);

    struct Case
    {
        int from, to;
        float expected;
    };
    // Both ends of a range count: 3..7 covers 2, -5, -6, 1, 4 and gives 4. The result does not go
    // below 0, so 4..5 with -5 and -6 gives 0, as does the reversed range 5..4. Ends outside the
    // ring are cut to it, so -3..100 finds the 7.
    const Case cases[] = {
        {0, 7, 7.0f}, {3, 7, 4.0f}, {4, 5, 0.0f}, {5, 4, 0.0f}, {2, 2, 7.0f}, {-3, 100, 7.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ (ring.getMaximum (c.from, c.to), c.expected) << c.from << ".." << c.to;
}

TEST (StreamAnalyser, JitterIsComputedEveryUpdatePeriodPackets)
{
    StreamAnalyser stream ("Orientation", 50.0f);
    int64_t now = 1000 * msNs;

    // 49 packets, the first with no interval; intervals 40 ms against the expected 20.
    stream.packetReceivedAt (now);
    // One packet short of the update period, which is 50 packets at 50 Hz, so the jitter still has
    // its starting value.
    for (int i = 1; i < 49; ++i)
        feed (stream, {40.0}, now);
    EXPECT_EQ (stream.getJitter(), 0.0f);

    feed (stream, {40.0}, now); // the 50th packet: 49 intervals of 40, 207 of 20
    // Jitter is the longest interval over the mean, minus 1, across a window of 256 intervals that
    // starts filled with the expected 20 ms. The mean is 6100 / 256 = 23.83 ms, so the jitter is
    // 40 / 23.83 - 1, about 0.68.
    const double mean = (49.0 * 40.0 + 207.0 * 20.0) / 256.0;
    EXPECT_NEAR (stream.getJitter(), 40.0 / mean - 1.0, 1.0e-5);

    const auto atFifty = stream.getJitter();
    for (int i = 0; i < 49; ++i)
        feed (stream, {80.0}, now);
    EXPECT_EQ (stream.getJitter(), atFifty); // unchanged until packet 100
    // Packet 100 brings the next update. The window now has 49 intervals of 40, 50 of 80 and 157
    // of 20, a mean of 35.55 ms, so the jitter rises to about 1.25.
    feed (stream, {80.0}, now);
    EXPECT_GT (stream.getJitter(), atFifty);
}

TEST (StreamAnalyser, JitterOfIntervalPatterns)
{
    struct Case
    {
        const char* what;
        float expectedRate;
        double doubled;
        float jitter;
    };
    // The window keeps the last 256 of the 299 intervals. With one of them doubled the sum is 257
    // units, the mean 257/256, and the jitter 2 / 1.0039 - 1, about 0.992.
    const Case cases[] = {
        {"exact expected rate", 100.0f, 0.0, 0.0f},
        {"one interval twice the others", 100.0f, 1.0, (float) (2.0 / (257.0 / 256.0) - 1.0)},
    };

    for (const auto& c : cases)
    {
        StreamAnalyser stream ("s", c.expectedRate);
        const double interval = 1000.0 / c.expectedRate;
        int64_t now = 5 * msNs;
        stream.packetReceivedAt (now);
        // 299 packets after the first, the last with a doubled interval: 300 is a multiple of 100.
        for (int i = 0; i < 298; ++i)
            feed (stream, {interval}, now);
        feed (stream, {interval * (1.0 + c.doubled)}, now);
        EXPECT_NEAR (stream.getJitter(), c.jitter, 1.0e-5) << c.what;
    }
}

TEST (StreamAnalyser, RatesBelowOneAndSimultaneousPacketsStayFinite)
{
    // Zero, a negative rate and NaN give no usable expected interval or update period. With all
    // packets at one instant the measured intervals are 0 too, so a plain division by the mean
    // could yield NaN or infinity.
    for (float expected : {0.0f, -5.0f, 0.5f, std::nanf ("")})
    {
        StreamAnalyser stream ("s", expected);
        for (int i = 0; i < 300; ++i)
            stream.packetReceivedAt (42); // all at one instant
        EXPECT_TRUE (std::isfinite (stream.getJitter())) << expected;
        EXPECT_GE (stream.getJitter(), 0.0f);
    }
}

TEST (StreamAnalyser, BuffersAreSelectedById)
{
    StreamAnalyser stream ("Flex Sensors", 50.0f);
    EXPECT_EQ (stream.getName(), "Flex Sensors");
    // Addresses are compared, not contents: id 1 selects the jitter history, and ids 0 and 2 both
    // lead to the rate history, since a stream keeps no divergence of its own.
    EXPECT_EQ (&stream.getBuffer (1), &stream.getBuffer (ConnectionAnalyser::packetIntervalJitter));
    EXPECT_EQ (&stream.getBuffer (0), &stream.getBuffer (2));
    EXPECT_NE (&stream.getBuffer (0), &stream.getBuffer (1));
}

TEST (ConnectionAnalyser, RegistersTheThreeStatistics)
{
    // A null owner is enough for the statistics; the device matters in the export, where its name
    // goes into the file name.
    auto analyser = std::make_unique<ConnectionAnalyser> (nullptr);

    const auto& rate = analyser->getStatistic (0);
    EXPECT_EQ (rate.name, "Packet Rate");
    EXPECT_EQ (rate.unit, "Hz");
    EXPECT_TRUE (rate.perStream && rate.deviceTotal);

    const auto& jitter = analyser->getStatistic (1);
    EXPECT_EQ (jitter.name, "Packet Interval Jitter");
    EXPECT_TRUE (jitter.perStream && !jitter.deviceTotal);
    EXPECT_EQ (jitter.minimumFullScale, 50.0f);

    const auto& divergence = analyser->getStatistic (2);
    EXPECT_EQ (divergence.name, "Packet Sequence Divergence");
    EXPECT_TRUE (!divergence.perStream && divergence.deviceTotal);

    // An id without a statistic gives a blank entry with both flags off, so callers can read the
    // result without checking the id first.
    const auto& unknown = analyser->getStatistic (9);
    EXPECT_TRUE (unknown.name.isEmpty() && !unknown.perStream && !unknown.deviceTotal);

    // Jitter has no device total, so asking for one falls back to the rate total. Divergence has
    // its own buffer.
    EXPECT_EQ (&analyser->getTotalBuffer (1), &analyser->getTotalBuffer (0));
    EXPECT_NE (&analyser->getTotalBuffer (2), &analyser->getTotalBuffer (0));
}

TEST (ConnectionAnalyser, StreamsAreKeptInOrder)
{
    auto analyser = std::make_unique<ConnectionAnalyser> (nullptr);
    auto orientation = analyser->addStream ("Orientation", 100.0f);
    auto flex = analyser->addStream ("Flex Sensors", 50.0f);

    EXPECT_EQ (analyser->getNumStreams(), 2);
    EXPECT_EQ (analyser->getStream (0), orientation);
    EXPECT_EQ (analyser->getStream (1)->getName(), "Flex Sensors");
    // An index past the end or below 0 gives a null pointer, so callers can probe without asking
    // for the count.
    EXPECT_EQ (analyser->getStream (2), nullptr);
    EXPECT_EQ (analyser->getStream (-1), nullptr);
}

TEST (ConnectionAnalyser, FirstTickRecordsNothing)
{
    auto analyser = std::make_unique<ConnectionAnalyser> (nullptr);
    auto stream = analyser->addStream ("Orientation", 50.0f);
    stream->packetReceivedAt (1);

    // A rate needs the time since an earlier tick, and there is none yet. The packet above must
    // therefore leave no trace in the histories, and the write indexes stay at 0.
    analyser->sampleAt (ticksForSeconds (10.0), 1000);

    EXPECT_EQ (analyser->getTotalBuffer (0).getWriteIndex(), 0);
    EXPECT_EQ (stream->getBuffer (0).getWriteIndex(), 0);
    for (int k : {0, 7199})
    {
        EXPECT_EQ (analyser->getTotalBuffer (0).get (k), 0.0f);
        EXPECT_EQ (analyser->getTimestamp (k), 0);
    }
}

TEST (ConnectionAnalyser, OneSecondSampleOfRatesDivergenceAndTime)
{
    auto analyser = std::make_unique<ConnectionAnalyser> (nullptr);
    auto orientation = analyser->addStream ("Orientation", 100.0f);
    auto flex = analyser->addStream ("Flex Sensors", 50.0f);

    // The starting tick. The next one comes a second later, so each rate below equals the number
    // of packets fed.
    analyser->sampleAt (ticksForSeconds (1.0), 1000);

    int64_t now = 0;
    for (int i = 0; i < 47; ++i)
        feed (*orientation, {10.0}, now);
    for (int i = 0; i < 20; ++i)
        feed (*flex, {20.0}, now);
    // The step from 2 to 5 loses 3 and 4, and the second 5 is a repeat: 2 + 1 = 3 for the
    // divergence.
    for (uint64_t n : {1u, 2u, 5u, 5u, 6u})
        analyser->addSequenceNumber (n);

    analyser->sampleAt (ticksForSeconds (2.0), 1612345678123);

    EXPECT_NEAR (orientation->getRate(), 47.0f, 1.0e-3f);
    EXPECT_NEAR (flex->getRate(), 20.0f, 1.0e-3f);
    EXPECT_NEAR (orientation->getBuffer (0).get (7199), 47.0f, 1.0e-3f);
    EXPECT_NEAR (analyser->getTotalBuffer (0).get (7199), 67.0f, 1.0e-3f);
    EXPECT_EQ (analyser->getTotalBuffer (2).get (7199), 3.0f); // 2 lost, 1 repeated
    EXPECT_EQ (analyser->getTimestamp (7199), 1612345678123);
    EXPECT_EQ (orientation->getBuffer (1).get (7199), orientation->getJitter());

    // Half a second without packets: rates 0, no divergence, the last jitter repeated.
    analyser->sampleAt (ticksForSeconds (2.5), 1612345678623);
    EXPECT_EQ (orientation->getRate(), 0.0f);
    EXPECT_EQ (analyser->getTotalBuffer (0).get (7199), 0.0f);
    EXPECT_EQ (analyser->getTotalBuffer (2).get (7199), 0.0f);
    // Each tick adds an entry to the jitter history even when no packet came, which keeps its
    // indexes in line with the timestamps. The earlier sample has moved from 7199 to 7198.
    EXPECT_EQ (orientation->getBuffer (1).get (7199), orientation->getBuffer (1).get (7198));
    EXPECT_EQ (analyser->getTimestamp (7198), 1612345678123);
}

TEST (ConnectionAnalyser, RingsAdvanceTogetherAndWrapAfterTwoHours)
{
    auto analyser = std::make_unique<ConnectionAnalyser> (nullptr);
    auto stream = analyser->addStream ("Orientation", 50.0f);

    analyser->sampleAt (0, 0);
    // With the starting tick at 0, this makes 7201 recorded samples for 7200 slots. The sample of
    // second 1 is overwritten, so the oldest timestamp is 2000 and all the rings have write index
    // 1.
    for (int second = 1; second <= 7201; ++second)
    {
        stream->packetReceivedAt (second * 1000 * msNs);
        analyser->sampleAt (ticksForSeconds (second), second * 1000);
    }

    EXPECT_EQ (analyser->getTotalBuffer (0).getWriteIndex(), 1);
    EXPECT_EQ (stream->getBuffer (1).getWriteIndex(), 1);
    EXPECT_EQ (analyser->getTotalBuffer (2).getWriteIndex(), 1);
    EXPECT_EQ (analyser->getTimestamp (0), 2000);
    EXPECT_EQ (analyser->getTimestamp (7199), 7201000);
    EXPECT_NEAR (stream->getBuffer (0).get (7199), 1.0f, 1.0e-3f);
}

TEST (ConnectionAnalyser, StreamOutlivesItsAnalyser)
{
    std::shared_ptr<StreamAnalyser> stream;
    {
        auto analyser = std::make_unique<ConnectionAnalyser> (nullptr);
        // The caller shares ownership of the stream, so it must stay usable after the block
        // destroys the analyser.
        stream = analyser->addStream ("Orientation", 50.0f);
    }
    stream->packetReceived();
    // The argument is the elapsed time in seconds: one packet over 1 s gives a rate of 1.
    stream->updateRate (1.0f);
    EXPECT_FLOAT_EQ (stream->getRate(), 1.0f);
}

TEST (ConnectionAnalyser, SamplingWhileTheReceiveThreadCountsLosesNoPacket)
{
    auto analyser = std::make_unique<ConnectionAnalyser> (nullptr);
    auto stream = analyser->addStream ("Orientation", 100.0f);
    constexpr int packets = 20000;
    std::atomic<bool> done{false};

    std::thread receiver (
        [&]
        {
            for (int i = 1; i <= packets; ++i)
            {
                stream->packetReceived();
                analyser->addSequenceNumber ((uint64_t) i);
            }
            done = true;
        });

    // Every sample one second apart, so each rate is the packets of that sample.
    double total = 0.0;
    int second = 0;
    analyser->sampleAt (0, 0);
    while (!done)
    {
        ++second;
        // The clock given here is invented and independent of how long the loop really takes.
        // Summing the rates therefore counts the packets, provided that taking the count and
        // resetting it is one step for the receiving thread.
        analyser->sampleAt (ticksForSeconds (second), second);
        total += stream->getRate();
        std::this_thread::yield();
    }
    // Packets may arrive between the last sample in the loop and the end of the thread. Joining
    // first and sampling once more picks them up.
    receiver.join();
    ++second;
    analyser->sampleAt (ticksForSeconds (second), second);
    total += stream->getRate();

    // The tolerance leaves room for float rounding but is below one packet, so a single lost or
    // doubly counted packet fails the test.
    EXPECT_NEAR (total, packets, 0.5);
}
