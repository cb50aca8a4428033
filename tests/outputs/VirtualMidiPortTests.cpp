#include "MidiTestSupport.h"
#include "outputs/WindowsMidiPort.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using zarvin::test::deliverQueued;
using zarvin::test::ManualClock;
using zarvin::test::PortReader;
using Bytes = std::vector<uint8_t>;

namespace
{
juce::MidiMessage cc (int controller, int value)
{
    return juce::MidiMessage (0xB0, controller, value);
}

Bytes bytesOf (const juce::MidiMessage& m)
{
    return Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
}

/** A clock whose exact wait lasts until the waiting thread is told to stop. */
class StuckClock final : public zarvin::platform::MonotonicClock
{
public:
    int64_t nowMs() const override { return 5000; }

    bool waitUntil (int64_t, const std::function<bool()>& shouldStop) override
    {
        waiting = true;

        while (!shouldStop())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        return false;
    }

    std::atomic<bool> waiting{false};
};
} // namespace

TEST (WindowsMidiPort, EqualDueTimesKeepArrivalOrderAndEarlierMessagesGoFirst)
{
    ManualClock clock;
    PortReader reader (clock);
    WindowsMidiPort port (clock);
    ASSERT_TRUE (port.isPortOpen());

    const auto now = (double) clock.nowMs();
    port.addMessage (cc (1, 1), now + 50);
    port.addMessage (cc (1, 2), now + 50);
    port.addMessage (cc (1, 3), now + 10);
    port.startThread();

    ASSERT_TRUE (deliverQueued (clock, port, reader, 3));
    EXPECT_EQ (reader.bytes(), (std::vector<Bytes>{bytesOf (cc (1, 3)), bytesOf (cc (1, 1)), bytesOf (cc (1, 2))}));
}

TEST (WindowsMidiPort, NoMessageLeavesBeforeItsDueTime)
{
    ManualClock clock;
    PortReader reader (clock);
    WindowsMidiPort port (clock);
    port.startThread();

    const auto start = clock.nowMs();
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage (0x90, 60, 100), 0);
    buffer.addEvent (juce::MidiMessage (0x80, 60, 0), 2000);
    port.addMessagesToQueue (buffer, (double) start, 1000.0);

    ASSERT_TRUE (reader.waitFor (1));
    ASSERT_TRUE (deliverQueued (clock, port, reader, 2));

    const auto received = reader.get();
    EXPECT_EQ (received[0].atMs, start);
    EXPECT_EQ (received[1].bytes, (Bytes{0x80, 60, 0}));
    EXPECT_EQ (received[1].atMs, start + 2000);
}

TEST (WindowsMidiPort, LateMessagesAreSentUnder200MsAndDroppedAfter)
{
    struct Case
    {
        int lateMs;
        bool sent;
    };

    // A message may be late when it is added (written at once or dropped), or
    // when it reaches the front of the queue (the send loop decides).
    for (const bool reachesFrontLate : {false, true})
    {
        for (const auto c : {Case{0, true}, Case{150, true}, Case{199, true}, Case{200, false}, Case{250, false}})
        {
            SCOPED_TRACE (::testing::Message() << c.lateMs << (reachesFrontLate ? " at the front" : " when added"));
            ManualClock clock;
            PortReader reader (clock);
            WindowsMidiPort port (clock);
            port.startThread();

            juce::MidiBuffer buffer;
            buffer.addEvent (cc (7, 99), 0);

            if (reachesFrontLate)
            {
                const auto due = clock.nowMs() + 100;
                port.addMessagesToQueue (buffer, (double) due, 1000.0);
                EXPECT_EQ (port.getNumSent(), 0);
                clock.set (due + c.lateMs);
                port.notify();
            }
            else
            {
                port.addMessagesToQueue (buffer, (double) (clock.nowMs() - c.lateMs), 1000.0);
            }

            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

            while (port.getNumSent() + port.getNumDropped() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            EXPECT_EQ (port.getNumSent(), c.sent ? 1 : 0);
            EXPECT_EQ (port.getNumDropped(), c.sent ? 0 : 1);
            EXPECT_EQ (reader.size(), c.sent ? 1u : 0u);
        }
    }
}

// A 32-bit millisecond count wraps after about 49.7 days; a note-off queued
// just before would then wait another 49 days.
TEST (WindowsMidiPort, NoteOffAcrossThe32BitMillisecondWrapIsSentOnTime)
{
    const int64_t wrap = int64_t (1) << 32;
    ManualClock clock (wrap - 100);
    PortReader reader (clock);
    WindowsMidiPort port (clock);
    port.startThread();

    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage (0x90, 64, 90), 0);
    buffer.addEvent (juce::MidiMessage (0x80, 64, 0), 250);
    port.addMessagesToQueue (buffer, (double) clock.nowMs(), 1000.0);

    ASSERT_TRUE (deliverQueued (clock, port, reader, 2));
    const auto received = reader.get();
    EXPECT_EQ (received[1].bytes, (Bytes{0x80, 64, 0}));
    EXPECT_EQ (received[1].atMs, wrap + 150);
    EXPECT_EQ (port.getNumDropped(), 0);
}

TEST (WindowsMidiPort, StoppingDuringTheExactWaitDropsThePendingMessage)
{
    StuckClock clock;
    PortReader reader (clock);
    WindowsMidiPort port (clock);
    port.startThread();
    port.addMessage (cc (1, 1), 5010.0);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    while (!clock.waiting && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    ASSERT_TRUE (clock.waiting);
    EXPECT_TRUE (port.stopThread (5000));
    EXPECT_EQ (reader.size(), 0u);
    EXPECT_EQ (port.getNumSent(), 0);
}

TEST (WindowsMidiPort, WhatAnotherProgramWritesIntoThePortComesBackOutUnchanged)
{
    ManualClock clock;
    PortReader reader (clock);
    WindowsMidiPort port (clock);

    const Bytes noteOn{0x91, 0x40, 0x7F};
    EXPECT_TRUE (reader.getPeer().send (noteOn.data(), noteOn.size()));

    Bytes sysex (WindowsMidiPort::maxSysexLength, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    EXPECT_TRUE (reader.getPeer().send (sysex.data(), sysex.size()));

    ASSERT_EQ (reader.size(), 2u);
    EXPECT_EQ (reader.bytes()[0], noteOn);
    EXPECT_EQ (reader.bytes()[1], sysex);

    // Longer than the port accepts: refused, nothing echoed.
    Bytes tooLong (WindowsMidiPort::maxSysexLength + 1, 0x11);
    EXPECT_FALSE (reader.getPeer().send (tooLong.data(), tooLong.size()));
    EXPECT_EQ (reader.size(), 2u);
}

TEST (WindowsMidiPort, ASecondPortOfTheSameNameFailsAndDiscardsItsMessages)
{
    ManualClock clock;
    PortReader reader (clock);
    WindowsMidiPort first (clock);
    WindowsMidiPort second (clock);
    EXPECT_TRUE (first.isPortOpen());
    EXPECT_FALSE (second.isPortOpen());

    second.startThread();
    second.addMessage (cc (2, 2), (double) clock.nowMs());

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    while (second.getNumSent() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    EXPECT_EQ (second.getNumSent(), 1);
    EXPECT_EQ (reader.size(), 0u);
}

TEST (WindowsMidiPort, AMessageDueNowOnAnIdlePortIsWrittenByTheAddingThread)
{
    ManualClock clock;
    std::vector<std::thread::id> writers;
    std::mutex mutex;
    zarvin::platform::VirtualMidiPeer peer ("Zarvin",
                                            [&] (const uint8_t*, size_t)
                                            {
                                                const std::lock_guard<std::mutex> lock (mutex);
                                                writers.push_back (std::this_thread::get_id());
                                            });
    WindowsMidiPort port (clock);
    port.startThread();

    port.addMessage (cc (1, 1), (double) clock.nowMs());
    const std::lock_guard<std::mutex> lock (mutex);
    ASSERT_EQ (writers.size(), 1u);
    EXPECT_EQ (writers[0], std::this_thread::get_id());
}

TEST (WindowsMidiPort, EachProducerKeepsItsOrderUnderConcurrentSends)
{
    auto& clock = zarvin::platform::MonotonicClock::getSystemClock();
    PortReader reader (clock);
    WindowsMidiPort port (clock);
    port.startThread();

    constexpr int perProducer = 1000;
    auto produce = [&] (int channel)
    {
        for (int i = 0; i < perProducer; ++i)
        {
            // While the other producer writes, messages go through the queue.
            port.addMessage (juce::MidiMessage (0xE0 | channel, i & 0x7F, i >> 7), (double) clock.nowMs());

            if (i % 20 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    };

    std::thread first (produce, 0), second (produce, 1);
    first.join();
    second.join();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (port.getNumSent() + port.getNumDropped() < 2 * perProducer && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    // Whatever a loaded machine made late is dropped; what arrives keeps each producer's order.
    ASSERT_EQ (port.getNumSent() + port.getNumDropped(), 2 * perProducer);
    EXPECT_EQ (reader.size(), (size_t) port.getNumSent());
    int last[2] = {-1, -1};

    for (const auto& bytes : reader.bytes())
    {
        const int channel = bytes[0] & 0x0F;
        const int index = bytes[1] | (bytes[2] << 7);
        ASSERT_GT (index, last[channel]) << "producer " << channel;
        last[channel] = index;
    }
}

TEST (VirtualMidiDriver, FormattingIsBoundedByTheBuffer)
{
    const uint8_t bytes[] = {0x90, 0x3c, 0x7f, 0x0a};

    struct Case
    {
        size_t bytes;
        size_t bufferSize;
        const char* expected;
    };

    for (const auto c :
         {Case{4, 64, "90:3c:7f:0a"}, Case{4, 12, "90:3c:7f:0a"}, Case{4, 11, "90:3c..."}, Case{4, 9, "90:3c..."},
          Case{4, 8, "90..."}, Case{4, 3, ".."}, Case{1, 3, "90"}, Case{0, 8, ""}})
    {
        char buffer[80];
        std::memset (buffer, 'x', sizeof (buffer));
        const auto written = zarvin::platform::formatMidiBytes (bytes, c.bytes, buffer, c.bufferSize);
        EXPECT_STREQ (buffer, c.expected) << c.bytes << " bytes into " << c.bufferSize;
        EXPECT_EQ (written, std::strlen (c.expected));
        EXPECT_EQ (buffer[c.bufferSize], 'x') << "wrote past the buffer";
    }

    std::vector<uint8_t> huge (70000, 0xab);
    char small[200];
    const auto written = zarvin::platform::formatMidiBytes (huge.data(), huge.size(), small, sizeof (small));
    EXPECT_LT (written, sizeof (small));
    EXPECT_TRUE (juce::String (small).endsWith ("..."));
}
