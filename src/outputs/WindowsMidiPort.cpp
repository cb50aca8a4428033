#include "outputs/WindowsMidiPort.h"

#include <cmath>
#include <cstdio>

namespace
{
// Queued messages are mostly due at once; the pool covers chords and note
// lengths without touching the heap on the sending threads.
constexpr size_t nodePoolSize = 4096;

int64_t roundToMs (double ms)
{
    return (int64_t) std::llround (ms);
}
} // namespace

WindowsMidiPort::WindowsMidiPort (zarvin::platform::MonotonicClock& clockToUse, const juce::String& name)
    : juce::Thread ("Windows Midi Out")
    , clock (clockToUse)
    , pool (nodePoolSize)
{
    for (auto& node : pool)
    {
        node.next = freeNodes;
        freeNodes = &node;
    }

    std::printf ("Zarvin virtual MIDI port\n");
    std::printf ("library version: %s\n", zarvin::platform::virtualMidiGetVersion().toRawUTF8());
    std::printf ("driver version: %s\n", zarvin::platform::virtualMidiGetDriverVersion().toRawUTF8());

    portHandle = zarvin::platform::virtualMidiCreatePort (name, receiveCallback, this, maxSysexLength, 1);

    if (portHandle == nullptr)
        std::printf ("could not create port: %d\n", zarvin::platform::virtualMidiGetLastError());
}

WindowsMidiPort::~WindowsMidiPort()
{
    stopThread (5000);

    if (portHandle != nullptr)
        zarvin::platform::virtualMidiClosePort (portHandle);

    clearQueue();
}

WindowsMidiPort::Node* WindowsMidiPort::takeNode()
{
    if (freeNodes != nullptr)
    {
        auto* node = freeNodes;
        freeNodes = node->next;
        node->next = nullptr;
        return node;
    }

    auto* node = new Node();
    node->fromPool = false;
    return node;
}

void WindowsMidiPort::releaseNode (Node* node)
{
    if (!node->fromPool)
    {
        delete node;
        return;
    }

    node->message = juce::MidiMessage(); // frees a large SysEx copy
    const juce::ScopedLock lock (queueLock);
    node->next = freeNodes;
    freeNodes = node;
}

void WindowsMidiPort::insertNode (const juce::MidiMessage& message, double dueMs)
{
    const juce::ScopedLock lock (queueLock);
    auto* node = takeNode();
    node->message = message;
    node->dueMs = dueMs;

    // After the last node due at the same time or earlier.
    Node** link = &queueHead;

    while (*link != nullptr && (*link)->dueMs <= dueMs)
        link = &(*link)->next;

    node->next = *link;
    *link = node;
}

void WindowsMidiPort::addMessagesToQueue (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond)
{
    const double msPerSample = 1000.0 / samplesPerSecond;
    bool queued = false;

    for (const auto metadata : buffer)
    {
        const auto message = metadata.getMessage();
        const auto dueMs = startMs + msPerSample * metadata.samplePosition;

        if (!trySendNow (message, dueMs))
        {
            insertNode (message, dueMs);
            queued = true;
        }
    }

    if (queued)
        notify();
}

void WindowsMidiPort::addMessage (const juce::MidiMessage& message, double dueMs)
{
    if (trySendNow (message, dueMs))
        return;

    insertNode (message, dueMs);
    notify();
}

bool WindowsMidiPort::trySendNow (const juce::MidiMessage& message, double dueMs)
{
    // Only when nothing is queued or being written: then every message added
    // before has left, and the order stays the order of arrival.
    {
        const juce::ScopedLock lock (queueLock);
        const auto now = clock.nowMs();
        const auto due = roundToMs (dueMs);

        if (queueHead != nullptr || writerBusy || due > now || now - lateLimitMs >= due)
            return false;

        writerBusy = true;
    }

    write (message);
    bool pending = false;

    {
        const juce::ScopedLock lock (queueLock);
        writerBusy = false;
        pending = queueHead != nullptr;
    }

    // The port's thread may have stood back while this thread wrote.
    if (pending)
        notify();

    return true;
}

void WindowsMidiPort::write (const juce::MidiMessage& message)
{
    if (portHandle != nullptr)
        zarvin::platform::virtualMidiSendData (portHandle, message.getRawData(), (size_t) message.getRawDataSize());

    ++numSent;
}

void WindowsMidiPort::sendMessageNow (const juce::MidiMessage& message)
{
    if (portHandle != nullptr)
        zarvin::platform::virtualMidiSendData (portHandle, message.getRawData(), (size_t) message.getRawDataSize());
}

bool WindowsMidiPort::getNextDueMs (double& dueMs) const
{
    const juce::ScopedLock lock (queueLock);

    if (queueHead == nullptr || writerBusy)
        return false;

    dueMs = queueHead->dueMs;
    return true;
}

void WindowsMidiPort::clearQueue()
{
    Node* list = nullptr;

    {
        const juce::ScopedLock lock (queueLock);
        list = queueHead;
        queueHead = nullptr;
    }

    while (list != nullptr)
    {
        auto* next = list->next;
        releaseNode (list);
        list = next;
    }
}

void WindowsMidiPort::run()
{
    const auto shouldStop = [this] { return threadShouldExit(); };

    while (!threadShouldExit())
    {
        const int64_t now = clock.nowMs();
        Node* node = nullptr;
        int64_t waitMs = idleWaitMs;

        {
            const juce::ScopedLock lock (queueLock);

            if (queueHead != nullptr)
            {
                const auto due = roundToMs (queueHead->dueMs);

                if (now + wakeAheadMs < due)
                {
                    waitMs = due - now - wakeAheadMs;
                }
                else if (writerBusy)
                {
                    waitMs = 1; // a producer is writing a message due now; it wakes us when done
                }
                else
                {
                    node = queueHead;
                    queueHead = node->next;
                    writerBusy = true;
                }
            }
        }

        if (node != nullptr)
        {
            const auto due = roundToMs (node->dueMs);
            const bool stopped = now < due && !clock.waitUntil (due, shouldStop);

            // Lateness is measured against the time the node was looked at.
            if (stopped)
                ; // the pending message is dropped
            else if (now - lateLimitMs < due)
                write (node->message);
            else
                ++numDropped;

            {
                const juce::ScopedLock lock (queueLock);
                writerBusy = false;
            }

            releaseNode (node);

            if (stopped)
                break;

            continue;
        }

        wait ((int) std::min<int64_t> (waitMs, std::numeric_limits<int>::max()));
    }

    clearQueue();
}

void WindowsMidiPort::receiveCallback (zarvin::platform::VirtualMidiPortHandle* port, const uint8_t* data,
                                       size_t length, void* /*instance*/)
{
    if (data == nullptr || length == 0)
    {
        std::printf ("empty command - driver was probably shut down!\n");
        return;
    }

    // Whatever another program writes into the port goes straight back out.
    if (!zarvin::platform::virtualMidiSendData (port, data, length))
    {
        std::printf ("error sending data: %d\n", zarvin::platform::virtualMidiGetLastError());
        return;
    }

    // Long SysEx messages are logged by their first bytes only.
    char text[200];
    zarvin::platform::formatMidiBytes (data, length, text, sizeof (text));
    std::printf ("command: %s\n", text);
}
