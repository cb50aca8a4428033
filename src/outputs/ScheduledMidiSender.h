#pragma once

#include "platform/MonotonicClock.h"
#include "platform/WakeSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

/** A time-ordered queue of MIDI messages and the thread that writes each one
    when it is due, to whatever writeMessage() of the subclass writes to.

    A message that reaches its turn 200 ms late or later is dropped, except a
    message that ends sounding notes (see endsNotes()): that one is written
    late, since dropping it would leave a note sounding on the synthesiser.
    When the thread stops, the note-ends still queued are written at once and
    everything else is discarded.

    The queue takes its nodes from a fixed pool, so queueing allocates nothing.
    The last noteEndReserve free nodes are kept for note-ends: once only those
    are left, other messages are dropped (and counted), and a note-end that
    finds even the reserve spent gets a node from the heap.

    Any thread may add messages; one due at once, on a queue with nothing
    waiting or being written, is written by the adding thread, everything else
    by the queue's own thread, one writer at a time. A subclass stops the
    thread in its own destructor, before anything writeMessage() uses goes.

    Adding a message wakes the thread without a system call unless it sleeps,
    and so does asking it to exit. */
class ScheduledMidiSender : public juce::Thread, private juce::Thread::Listener
{
public:
    /** The thread wakes this long before a message is due and waits out the rest exactly. */
    static constexpr int wakeAheadMs = 20;
    /** A message this late or later is dropped, unless it ends notes. */
    static constexpr int lateLimitMs = 200;
    static constexpr int idleWaitMs = 500;
    static constexpr int poolSize = 4096;
    static constexpr int noteEndReserve = 1024;

    /** Due times are in the clock's milliseconds. */
    ScheduledMidiSender (const juce::String& threadName, zarvin::platform::MonotonicClock& clock);
    ~ScheduledMidiSender() override;

    /** Queues every event of the buffer, due at startMs + its sample position
        converted at samplesPerSecond; equal due times keep their order. */
    void addMessagesToQueue (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond);

    /** Queues one message due at dueMs, or writes it at once as addMessagesToQueue does. */
    void addMessage (const juce::MidiMessage& message, double dueMs);

    /** Discards every queued message. */
    void clearQueue();

    /** The due time of the first queued message, when one waits and no
        message is being written at the moment. */
    bool getNextDueMs (double& dueMs) const;

    /** True while the queue has work due at or before ms: the message being
        written (one taken early waits for its due time and holds up the rest),
        or, with none being written, the first queued one. */
    bool hasMessageDueBy (int64_t ms) const;

    zarvin::platform::MonotonicClock& getClock() const noexcept { return clock; }

    /** Messages written (late note-ends included); note-ends written 200 ms
        late or later; messages dropped for lateness or because only the
        note-end reserve of the pool was left. */
    int64_t getNumSent() const noexcept { return numSent.load(); }
    int64_t getNumSentLate() const noexcept { return numSentLate.load(); }
    int64_t getNumDropped() const noexcept { return numDropped.load(); }

    /** A note-off, a note-on with velocity 0, or a controller that releases
        notes: all-sound-off (120), all-notes-off (123) and the channel-mode
        messages that imply it (124-127), or a hold pedal let go (64, 66, 69
        below 64). */
    static bool endsNotes (const juce::MidiMessage& message) noexcept;

    void run() override;

protected:
    /** Writes one message to the destination; called by one thread at a time. */
    virtual void writeMessage (const juce::MidiMessage& message) = 0;

private:
    struct Node
    {
        juce::MidiMessage message;
        double dueMs = 0.0;
        Node* next = nullptr;
        bool fromPool = true;
    };

    enum class Outcome
    {
        written,
        dropped,
        queue
    };

    Node* takeNode (bool forNoteEnd); // under queueLock; null: no node for this message
    void releaseNode (Node* node);
    void insertNode (Node* node); // under queueLock
    bool queue (const juce::MidiMessage& message, double dueMs);
    Outcome trySendNow (const juce::MidiMessage& message, double dueMs);
    void write (const juce::MidiMessage& message, bool late);
    void writeNoteEndsAndClear();
    void wakeUp() noexcept { wakeSignal.notify(); }
    void exitSignalSent() override { wakeUp(); }

    zarvin::platform::MonotonicClock& clock;
    zarvin::platform::WakeSignal wakeSignal;
    juce::CriticalSection queueLock;
    Node* queueHead = nullptr;
    bool writerBusy = false;  // under queueLock: one thread at a time writes
    int64_t writingDueMs = 0; // under queueLock: the due time of the message being written

    std::vector<Node> pool;
    Node* freeNodes = nullptr;
    int numFree = 0; // under queueLock
    std::atomic<int64_t> numSent{0}, numSentLate{0}, numDropped{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScheduledMidiSender)
};
