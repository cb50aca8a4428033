/*
 * Checks whether, when and in what order a virtual MIDI port writes the messages it is given.
 * Tests add messages with due times, move a hand-driven clock or hold the port's thread, and
 * compare the raw bytes that a reader at the other end receives with the port's counts of sent,
 * dropped and late messages. The central rule is that messages 200 ms or more late are dropped
 * unless they end notes. Other tests cover the message pool, stopping, port creation, concurrent
 * senders and the text form of MIDI bytes.
 */
#include "MidiTestSupport.h"
#include "core/ProgramNotices.h"
#include "outputs/WindowsMidiPort.h"
#include "platform/MidiSequencer.h"
#include "support/CapturedOutput.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using zarvin::test::deliverQueued;
using zarvin::test::HoldingClock;
using zarvin::test::holdPortThread;
using zarvin::test::ManualClock;
using zarvin::test::PortReader;
using zarvin::test::waitForOutcomes;
using Bytes = std::vector<uint8_t>;

namespace
{
// Status 0xB0 is a controller change on the first MIDI channel; the note helpers below use that
// channel too.
juce::MidiMessage cc (int controller, int value)
{
    return juce::MidiMessage (0xB0, controller, value);
}

// Tests compare raw bytes because that is what the reader receives; time stamps play no part.
Bytes bytesOf (const juce::MidiMessage& m)
{
    return Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
}

juce::MidiMessage noteOn (int note, int velocity = 100)
{
    return juce::MidiMessage (0x90, note, velocity);
}

juce::MidiMessage noteOff (int note)
{
    return juce::MidiMessage (0x80, note, 0);
}

} // namespace

TEST (WindowsMidiPort, EqualDueTimesKeepArrivalOrderAndEarlierMessagesGoFirst)
{
    ManualClock clock;
    PortReader reader (clock);
    WindowsMidiPort port (clock);
    ASSERT_TRUE (port.isPortOpen());

    // All three messages are queued before the thread starts, so the queue alone decides the
    // order. The one due at 10 ms overtakes the two due at 50 ms, which stay as they were added:
    // 3, 1, 2.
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
    // At 1000 samples per second a sample position is a number of milliseconds, so this event is
    // due at start + 2000.
    buffer.addEvent (juce::MidiMessage (0x80, 60, 0), 2000);
    port.addMessagesToQueue (buffer, (double) start, 1000.0);

    // The first message must arrive before the clock is moved, or its arrival time would not equal
    // start.
    ASSERT_TRUE (reader.waitFor (1));
    ASSERT_TRUE (deliverQueued (clock, port, reader, 2));

    const auto received = reader.get();
    EXPECT_EQ (received[0].atMs, start);
    EXPECT_EQ (received[1].bytes, (Bytes{0x80, 60, 0}));
    EXPECT_EQ (received[1].atMs, start + 2000);
}

TEST (WindowsMidiPort, LateMessagesAreSentUnder200MsAndDroppedAfterUnlessTheyEndNotes)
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
        for (const auto& message : {cc (7, 99), noteOn (60), noteOff (60)})
        {
            // Of the three messages only the note-off ends a note, so it alone is still sent at
            // 200 and 250 ms.
            const bool endsNotes = ScheduledMidiSender::endsNotes (message);

            // The limit lies between 199 and 200 ms: 199 is still sent, while exactly 200 already
            // counts as too late.
            for (const auto c :
                 {Case{0, true}, Case{150, true}, Case{199, true}, Case{200, endsNotes}, Case{250, endsNotes}})
            {
                SCOPED_TRACE (::testing::Message() << message.getDescription() << ", " << c.lateMs
                                                   << (reachesFrontLate ? " at the front" : " when added"));
                ManualClock clock;
                PortReader reader (clock);
                WindowsMidiPort port (clock);
                port.startThread();

                juce::MidiBuffer buffer;
                buffer.addEvent (message, 0);

                if (reachesFrontLate)
                {
                    // Due 100 ms ahead, the message has to wait in the queue. The clock then jumps
                    // past the due time, so the lateness is first seen at the front of the queue;
                    // notify wakes the thread to look at the clock again.
                    const auto due = clock.nowMs() + 100;
                    port.addMessagesToQueue (buffer, (double) due, 1000.0);
                    EXPECT_EQ (port.getNumSent(), 0);
                    clock.set (due + c.lateMs);
                    port.notify();
                }
                else
                {
                    // Already late when added, so the decision falls on the way in.
                    port.addMessagesToQueue (buffer, (double) (clock.nowMs() - c.lateMs), 1000.0);
                }

                ASSERT_TRUE (waitForOutcomes (port, 1));
                EXPECT_EQ (port.getNumSent(), c.sent ? 1 : 0);
                EXPECT_EQ (port.getNumDropped(), c.sent ? 0 : 1);
                // Sent late means sent at 200 ms or more. A note-off 199 ms behind counts as sent
                // but not as late.
                EXPECT_EQ (port.getNumSentLate(), c.sent && c.lateMs >= 200 ? 1 : 0);
                EXPECT_EQ (reader.bytes(), c.sent ? std::vector<Bytes>{bytesOf (message)} : std::vector<Bytes>{});
            }
        }
    }
}

// The fault this guards against: a note-off dropped for lateness leaves the
// note sounding on the synthesiser until something else ends it.
TEST (WindowsMidiPort, NoteEndsMadeLateWhileThePortIsHeldAreAllWrittenAndLateNoteOnsDropped)
{
    HoldingClock clock;
    PortReader reader (clock);
    WindowsMidiPort port (clock);
    port.startThread();

    // Notes that started in time; their note-offs are due 250 ms later.
    const int64_t start = clock.nowMs();

    for (int note = 60; note < 70; ++note)
        port.addMessage (noteOn (note), (double) start);

    ASSERT_EQ (reader.size(), 10u) << "note-ons due now on an idle port are written at once";

    for (int note = 60; note < 70; ++note)
        port.addMessage (noteOff (note), (double) start + 250);

    // With the thread held on this message, the test can fill the queue and move the clock without
    // anything leaving in between.
    ASSERT_TRUE (holdPortThread (clock, port, cc (1, 0)));

    // Behind the held thread: more of every kind, all due before the clock moves on.
    const std::vector<juce::MidiMessage> more{
        noteOn (72),  cc (7, 100), noteOff (72), juce::MidiMessage (0x91, 40, 0),
        noteOn (73),  cc (123, 0), cc (120, 0),  juce::MidiMessage (0xE0, 0, 64),
        cc (64, 127), cc (64, 0),  noteOn (74),  juce::MidiMessage (0x82, 50, 64),
    };

    // Due from start + 20 to start + 31, so all twelve come before the note-offs due at start +
    // 250. The expected list is built in that order.
    for (size_t i = 0; i < more.size(); ++i)
        port.addMessage (more[i], (double) start + 20 + (double) i);

    // At start + 1250 the twelve messages are 1219 to 1230 ms late and the ten note-offs 1000 ms,
    // all far beyond the limit. The clock must move before the release, or the thread could send
    // some of them in time.
    clock.set (start + 250 + 1000);
    clock.release();

    std::vector<Bytes> expected{bytesOf (cc (1, 0))}; // taken before the clock moved: in time
    int64_t notesEnded = 0, dropped = 0;

    // Six of the twelve end notes and are expected in the output; the other six are expected as
    // drops.
    for (const auto& m : more)
    {
        if (ScheduledMidiSender::endsNotes (m))
        {
            expected.push_back (bytesOf (m));
            ++notesEnded;
        }
        else
        {
            ++dropped;
        }
    }

    for (int note = 60; note < 70; ++note)
        expected.push_back (bytesOf (noteOff (note)));

    // Each message ends as sent or dropped: 10 note-ons, the held one, 12 more and 10 note-offs
    // make 33. Waiting for all of them ensures that nothing is still queued when the bytes are
    // read.
    ASSERT_TRUE (waitForOutcomes (port, 10 + 1 + (int64_t) more.size() + 10));
    auto written = reader.bytes();
    // The ten note-ons were written before the thread was held and are checked above.
    written.erase (written.begin(), written.begin() + 10);
    EXPECT_EQ (written, expected);
    EXPECT_EQ (port.getNumDropped(), dropped);
    // Six from the mixed list and the ten note-offs. The held message is not among them.
    EXPECT_EQ (port.getNumSentLate(), notesEnded + 10);
}

TEST (WindowsMidiPort, AFullPoolDropsOtherMessagesButTakesEveryNoteEnd)
{
    ManualClock clock;
    PortReader reader (clock);
    WindowsMidiPort port (clock); // not started: nothing leaves the queue yet
    const auto due = (double) clock.nowMs() + 1000;
    // The part of the pool open to every message; the rest is kept for note-ends.
    constexpr int shared = ScheduledMidiSender::poolSize - ScheduledMidiSender::noteEndReserve;

    // The index is split over the two 7-bit data bytes, so each message can be told apart: 300
    // becomes 44 and 2, since 2 * 128 + 44 = 300.
    for (int i = 0; i < shared + 10; ++i)
        port.addMessage (juce::MidiMessage (0xE0, i & 0x7F, (i >> 7) & 0x7F), due);

    // Drops are counted while adding, with the thread not yet started: the ten messages beyond the
    // shared part find no room.
    EXPECT_EQ (port.getNumDropped(), 10);

    // More note-ends than the reserve holds: the last ones come from the heap.
    constexpr int noteEnds = ScheduledMidiSender::noteEndReserve + 50;

    // Note-offs and all-notes-off messages alternate, so both kinds go through the reserve and
    // past its end.
    for (int i = 0; i < noteEnds; ++i)
        port.addMessage (i % 2 == 0 ? noteOff (i & 0x7F) : cc (123, 0), due);

    // A note-on may use neither the reserve nor the heap, so it becomes the eleventh drop.
    port.addMessage (noteOn (1), due);
    EXPECT_EQ (port.getNumDropped(), 11);

    port.startThread();
    ASSERT_TRUE (deliverQueued (clock, port, reader, shared + noteEnds, 30000));
    const auto written = reader.bytes();
    // All messages share one due time and so leave in the order they were added. The last pitch
    // bend that fitted sits at shared - 1, and the note-ends follow it.
    EXPECT_EQ (written[shared - 1],
               bytesOf (juce::MidiMessage (0xE0, (shared - 1) & 0x7F, ((shared - 1) >> 7) & 0x7F)));
    // The last index is odd, and so an all-notes-off, only while noteEndReserve is even.
    EXPECT_EQ (written.back(), bytesOf (cc (123, 0)));
    EXPECT_EQ (port.getNumDropped(), 11);

    // The nodes came back: the shared part takes messages again.
    port.addMessage (cc (2, 2), (double) clock.nowMs() + 500);
    // An unchanged drop count is the proof here; the message does not have to leave the port.
    EXPECT_EQ (port.getNumDropped(), 11);
}

// A 32-bit millisecond count wraps after about 49.7 days; a note-off queued
// just before would then wait another 49 days.
TEST (WindowsMidiPort, NoteOffAcrossThe32BitMillisecondWrapIsSentOnTime)
{
    // The clock starts 100 ms before 2^32. The note-on goes out before the wrap and the note-off,
    // 250 ms later, at wrap + 150.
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

TEST (WindowsMidiPort, StoppingWritesTheQueuedNoteEndsAndDropsEverythingElse)
{
    // The thread is stopped while it waits exactly for the held message: that
    // one too goes out only when it ends notes.
    for (const auto& held : {cc (1, 1), noteOff (61)})
    {
        SCOPED_TRACE (held.getDescription());
        HoldingClock clock;
        PortReader reader (clock);
        WindowsMidiPort port (clock);
        port.startThread();
        ASSERT_TRUE (holdPortThread (clock, port, held));

        // These are due five seconds ahead and the clock is not moved, so whatever gets written
        // below was written because of the stop, ahead of its due time.
        const auto later = (double) clock.nowMs() + 5000;
        port.addMessage (noteOn (62), later);
        port.addMessage (noteOff (62), later + 1);
        port.addMessage (cc (2, 2), later + 2);
        port.addMessage (cc (123, 0), later + 3);

        EXPECT_TRUE (port.stopThread (5000));
        std::vector<Bytes> expected;

        // Of the two held messages only the note-off is expected; the controller change is
        // dropped.
        if (ScheduledMidiSender::endsNotes (held))
            expected.push_back (bytesOf (held));

        // The note-ends come out in due order, with the note-on and the controller change between
        // them missing.
        expected.push_back (bytesOf (noteOff (62)));
        expected.push_back (bytesOf (cc (123, 0)));
        EXPECT_EQ (reader.bytes(), expected);
    }
}

TEST (WindowsMidiPort, StoppingTheThreadWhileItSleepsUntilALaterMessageEndsPromptly)
{
    // A clock that stands still and counts its readings: once the thread has
    // read it, the thread is past its check for the stop request and sleeps
    // (or is about to) until shortly before a message ten minutes away.
    struct CountingClock final : zarvin::platform::MonotonicClock
    {
        int64_t nowMs() const override
        {
            ++reads;
            return 1000;
        }
        bool waitUntil (int64_t, const std::function<bool()>&) override { return true; }
        // Written by the port's thread and read by the test, hence atomic; mutable because nowMs
        // is const.
        mutable std::atomic<int> reads{0};
    };

    CountingClock clock;
    WindowsMidiPort port (clock);
    port.addMessage (cc (1, 1), 1000.0 + 10 * 60 * 1000);
    // Taken after addMessage, which may read the clock itself. Only a reading beyond this number
    // shows that the thread is running.
    const int readsBefore = clock.reads;
    port.startThread();

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (clock.reads == readsBefore && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();

    ASSERT_GT (clock.reads.load(), readsBefore);
    const auto start = std::chrono::steady_clock::now();
    // The time taken is the real check. A thread that slept on towards its message would need
    // about ten minutes, far more than the 20 seconds allowed.
    EXPECT_TRUE (port.stopThread (-1));
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (20));
}

TEST (ScheduledMidiSender, NoteEndsAreNoteOffsSilentNoteOnsAndControllersThatReleaseNotes)
{
    struct Case
    {
        juce::MidiMessage message;
        bool endsNotes;
    };

    // The low half of the status byte is the channel and must not matter, hence 0x8F, 0x95 and
    // 0xB3. A note-on ends a note only at velocity 0. Controllers 120, 123, 124 and 127 end notes,
    // but 121 and 122 do not. For pedals 64, 66 and 69, values up to 63 mean released and so end
    // notes, while 64 means pressed; controller 65 holds no notes.
    const Case cases[] = {
        {juce::MidiMessage (0x80, 60, 0), true},   {juce::MidiMessage (0x8F, 60, 64), true},
        {juce::MidiMessage (0x95, 60, 0), true},   {juce::MidiMessage (0x95, 60, 1), false},
        {juce::MidiMessage (0xB3, 123, 0), true},  {juce::MidiMessage (0xB0, 120, 0), true},
        {juce::MidiMessage (0xB0, 124, 0), true},  {juce::MidiMessage (0xB0, 127, 0), true},
        {juce::MidiMessage (0xB0, 121, 0), false}, {juce::MidiMessage (0xB0, 122, 0), false},
        {juce::MidiMessage (0xB0, 64, 0), true},   {juce::MidiMessage (0xB0, 64, 63), true},
        {juce::MidiMessage (0xB0, 64, 64), false}, {juce::MidiMessage (0xB0, 66, 10), true},
        {juce::MidiMessage (0xB0, 69, 0), true},   {juce::MidiMessage (0xB0, 65, 0), false},
        {juce::MidiMessage (0xB0, 7, 0), false},   {juce::MidiMessage (0xA0, 60, 0), false},
        {juce::MidiMessage (0xE0, 0, 0), false},   {juce::MidiMessage (0xC0, 0), false},
        {juce::MidiMessage (0xF8), false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (ScheduledMidiSender::endsNotes (c.message), c.endsNotes) << c.message.getDescription();
}

TEST (WindowsMidiPort, WhatAnotherProgramWritesIntoThePortComesBackOutUnchanged)
{
    ManualClock clock;
    PortReader reader (clock);
    WindowsMidiPort port (clock);

    const Bytes noteOn{0x91, 0x40, 0x7F};
    // The port's thread is not started, and the reader is checked below without waiting, so the
    // echo must be complete when send returns.
    EXPECT_TRUE (reader.getPeer().send (noteOn.data(), noteOn.size()));

    // Exactly the longest system-exclusive message the port takes, with its start and end bytes in
    // place, to test the limit from inside.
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

    // The second port still takes messages and counts them as sent although it is not open, so
    // callers need no special case. The reader sees nothing.
    second.startThread();
    second.addMessage (cc (2, 2), (double) clock.nowMs());

    // Real time, since the manual clock stands still and would never end the loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    while (second.getNumSent() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    EXPECT_EQ (second.getNumSent(), 1);
    EXPECT_EQ (reader.size(), 0u);
}

TEST (WindowsMidiPort, APortOtherProgramsCannotSeeIsPrintedAndToldWhileItLasts)
{
    // Without the ALSA sequencer the port exists for this process only.
    const int error = zarvin::platform::midiSequencerError();
    ManualClock clock;
    std::string printed;
    juce::StringArray told, toldOfTheSecond;
    {
        zarvin::test::CapturedOutput output (1);
        WindowsMidiPort port (clock);
        // Both lists are copied while their ports exist, because the notices go when the ports do.
        told = ProgramNotices::getTexts();
        {
            WindowsMidiPort second (clock);
            toldOfTheSecond = ProgramNotices::getTexts();
        }
        printed = output.text();
    }

    // Built directly, whatever the machine offers, so the wording is checked even where the
    // sequencer works.
    const auto sequencerNotice = WindowsMidiPort::describeMissingPort ("Zarvin", true, error);
    EXPECT_TRUE (
        sequencerNotice.startsWith ("Virtual MIDI port \"Zarvin\" off: it needs the ALSA sequencer (/dev/snd/seq"));

    // Either outcome is valid: which branch runs depends on whether this machine has the
    // sequencer.
    if (error != 0)
        EXPECT_EQ (told, juce::StringArray (sequencerNotice));
    else
        EXPECT_TRUE (told.isEmpty()) << told.joinIntoString ("\n");

    // A second port of the name cannot be made at all.
    ASSERT_EQ (toldOfTheSecond.size(), told.size() + 1);
    // The second port's notice is appended after those already there, so its index is the old
    // size.
    EXPECT_EQ (toldOfTheSecond[told.size()], WindowsMidiPort::describeMissingPort ("Zarvin", false, EEXIST));
    // One line is printed per port that could not be made: both without the sequencer, otherwise
    // only the second.
    EXPECT_EQ (zarvin::test::CapturedOutput::count (printed, "could not create port: "), error != 0 ? 2 : 1) << printed;
    EXPECT_EQ (zarvin::test::CapturedOutput::count (printed, "could not create port: " + std::to_string (EEXIST)), 1);

    // The notices last as long as their ports.
    EXPECT_TRUE (ProgramNotices::getTexts().isEmpty());
}

TEST (WindowsMidiPort, AMessageDueNowOnAnIdlePortIsWrittenByTheAddingThread)
{
    ManualClock clock;
    std::vector<std::thread::id> writers;
    std::mutex mutex;
    // The callback runs on whichever thread writes to the port, so the recorded id tells who did
    // the writing.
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
    // Checked without waiting: the write has to be finished by the time addMessage returns.
    ASSERT_EQ (writers.size(), 1u);
    EXPECT_EQ (writers[0], std::this_thread::get_id());
}

TEST (WindowsMidiPort, EachProducerKeepsItsOrderUnderConcurrentSends)
{
    // The system clock is used because two real threads compete here, so some messages may become
    // late and be dropped.
    auto& clock = zarvin::platform::MonotonicClock::getSystemClock();
    PortReader reader (clock);
    WindowsMidiPort port (clock);
    port.startThread();

    constexpr int perProducer = 1000;
    // The channel names the producer and the two data bytes hold the index: 999 is sent as 103 and
    // 7, and 7 * 128 + 103 gives 999 again below.
    auto produce = [&] (int channel)
    {
        for (int i = 0; i < perProducer; ++i)
        {
            // While the other producer writes, messages go through the queue.
            port.addMessage (juce::MidiMessage (0xE0 | channel, i & 0x7F, i >> 7), (double) clock.nowMs());

            // The short pauses let the port fall idle at times, so direct writes and queued ones
            // mix; that change-over is where the order could break.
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
    // Starting at -1 lets index 0 pass. Gaps from dropped messages are allowed, but a repeated or
    // swapped index fails.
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

    // The full text has 11 characters and needs 12 bytes with its terminator. At 11 bytes it is
    // cut to "90:3c...", which needs 9 and so also fits at 9, while 8 leaves room only for
    // "90...". At 3 bytes not even one value and the dots fit, so just two dots remain.
    for (const auto c :
         {Case{4, 64, "90:3c:7f:0a"}, Case{4, 12, "90:3c:7f:0a"}, Case{4, 11, "90:3c..."}, Case{4, 9, "90:3c..."},
          Case{4, 8, "90..."}, Case{4, 3, ".."}, Case{1, 3, "90"}, Case{0, 8, ""}})
    {
        char buffer[80];
        // The buffer is larger than any size passed in, so the byte right after the permitted
        // range can be checked for its 'x'.
        std::memset (buffer, 'x', sizeof (buffer));
        const auto written = zarvin::platform::formatMidiBytes (bytes, c.bytes, buffer, c.bufferSize);
        EXPECT_STREQ (buffer, c.expected) << c.bytes << " bytes into " << c.bufferSize;
        // The returned length leaves out the terminator.
        EXPECT_EQ (written, std::strlen (c.expected));
        EXPECT_EQ (buffer[c.bufferSize], 'x') << "wrote past the buffer";
    }

    // 70000 bytes would need 209999 characters, so the text must be cut and end in dots.
    std::vector<uint8_t> huge (70000, 0xab);
    char small[200];
    const auto written = zarvin::platform::formatMidiBytes (huge.data(), huge.size(), small, sizeof (small));
    EXPECT_LT (written, sizeof (small));
    EXPECT_TRUE (juce::String (small).endsWith ("..."));
}
