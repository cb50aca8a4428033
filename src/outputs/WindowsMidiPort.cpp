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

    for (const auto metadata : buffer)
        insertNode (metadata.getMessage(), startMs + msPerSample * metadata.samplePosition);

    notify();
}

void WindowsMidiPort::addMessage (const juce::MidiMessage& message, double dueMs)
{
    insertNode (message, dueMs);
    notify();
}

void WindowsMidiPort::sendMessageNow (const juce::MidiMessage& message)
{
    if (portHandle != nullptr)
        zarvin::platform::virtualMidiSendData (portHandle, message.getRawData(), (size_t) message.getRawDataSize());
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

                if (now + wakeAheadMs >= due)
                {
                    node = queueHead;
                    queueHead = node->next;
                }
                else
                {
                    waitMs = due - now - wakeAheadMs;
                }
            }
        }

        if (node != nullptr)
        {
            const auto due = roundToMs (node->dueMs);

            if (now < due && !clock.waitUntil (due, shouldStop))
            {
                releaseNode (node);
                break;
            }

            // Lateness is measured against the time the node was looked at.
            if (now - lateLimitMs < due)
            {
                if (portHandle != nullptr)
                    zarvin::platform::virtualMidiSendData (portHandle, node->message.getRawData(),
                                                           (size_t) node->message.getRawDataSize());
                ++numSent;
            }
            else
            {
                ++numDropped;
            }

            releaseNode (node);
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
