#pragma once

#include "platform/MonotonicClock.h"
#include "platform/VirtualMidiDriver.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

/** The program's own MIDI port "Zarvin" and the "Windows Midi Out" thread that
    sends its time-stamped messages when they are due.
    Any thread may add messages; one due at once on an idle port is written by
    the adding thread, everything else by the port's own thread, one writer at
    a time. The driver's thread echoes what other programs write into the port. */
class WindowsMidiPort : public juce::Thread
{
public:
    static constexpr const char* portName = "Zarvin";
    static constexpr size_t maxSysexLength = 0xFFFF;
    /** The thread wakes this long before a message is due and waits out the rest exactly. */
    static constexpr int wakeAheadMs = 20;
    /** A message this late or later is dropped. */
    static constexpr int lateLimitMs = 200;
    static constexpr int idleWaitMs = 500;

    /** Creates the port under the given name; when that fails the object still
        works but every due message is discarded. Due times are in the clock's
        milliseconds. */
    explicit WindowsMidiPort (
        zarvin::platform::MonotonicClock& clock = zarvin::platform::MonotonicClock::getSystemClock(),
        const juce::String& name = portName);
    ~WindowsMidiPort() override;

    /** Queues every event of the buffer, due at startMs + its sample position
        converted at samplesPerSecond; equal due times keep their order. A
        message already due, on a port with nothing queued or being written,
        is written at once on the calling thread. */
    void addMessagesToQueue (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond);

    /** Queues one message due at dueMs (no allocation while the node pool
        lasts), or writes it at once as addMessagesToQueue does. */
    void addMessage (const juce::MidiMessage& message, double dueMs);

    /** Writes one message to the port at once, bypassing the queue. */
    void sendMessageNow (const juce::MidiMessage& message);

    void clearQueue();

    /** The due time of the first queued message, when one waits and no
        message is being written at the moment. */
    bool getNextDueMs (double& dueMs) const;

    bool isPortOpen() const noexcept { return portHandle != nullptr; }
    zarvin::platform::MonotonicClock& getClock() const noexcept { return clock; }

    /** Counts of messages written and dropped for lateness by the send loop. */
    int64_t getNumSent() const noexcept { return numSent.load(); }
    int64_t getNumDropped() const noexcept { return numDropped.load(); }

    void run() override;

private:
    struct Node
    {
        juce::MidiMessage message;
        double dueMs = 0.0;
        Node* next = nullptr;
        bool fromPool = true;
    };

    Node* takeNode(); // under queueLock
    void releaseNode (Node* node);
    void insertNode (const juce::MidiMessage& message, double dueMs);
    bool trySendNow (const juce::MidiMessage& message, double dueMs);
    void write (const juce::MidiMessage& message);

    static void receiveCallback (zarvin::platform::VirtualMidiPortHandle* port, const uint8_t* data, size_t length,
                                 void* instance);

    zarvin::platform::MonotonicClock& clock;
    juce::CriticalSection queueLock;
    Node* queueHead = nullptr;
    bool writerBusy = false; // under queueLock: one thread at a time writes to the port
    zarvin::platform::VirtualMidiPortHandle* portHandle = nullptr;

    std::vector<Node> pool;
    Node* freeNodes = nullptr;
    std::atomic<int64_t> numSent{0}, numDropped{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowsMidiPort)
};
