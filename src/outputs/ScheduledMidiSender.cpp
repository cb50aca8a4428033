/*
 * Messages leave either by a direct write on the adding thread or through a linked list, sorted by
 * due time, that run() empties. writerBusy links the two paths: it is set under queueLock, the
 * write then happens outside the lock, and it is cleared under the lock again. While it is set,
 * adding threads queue their messages and run() takes no node. Nodes move from the free list to
 * the queue and back through releaseNode.
 */
#include "outputs/ScheduledMidiSender.h"

#include <cmath>
#include <limits>

namespace
{
// Rounds to the nearest millisecond, so the fractional due times of a buffer compare with the
// whole milliseconds of the clock: 10.6 becomes 11.
int64_t roundToMs (double ms)
{
    return (int64_t) std::llround (ms);
}

// The limit itself counts as late: for a message due at 1000, 1199 is still in time and 1200 is
// late.
bool isLate (int64_t now, int64_t due)
{
    return now - ScheduledMidiSender::lateLimitMs >= due;
}
} // namespace

ScheduledMidiSender::ScheduledMidiSender (const juce::String& threadName, zarvin::platform::MonotonicClock& clockToUse)
    : juce::Thread (threadName)
    , clock (clockToUse)
    , pool ((size_t) poolSize)
{
    // The free list links point into the vector's storage, so the pool must not be resized after
    // this.
    for (auto& node : pool)
    {
        node.next = freeNodes;
        freeNodes = &node;
    }

    numFree = poolSize;
    // Makes the thread call exitSignalSent when it is asked to stop; that wakes run() out of a
    // long wait.
    addListener (this);
}

ScheduledMidiSender::~ScheduledMidiSender()
{
    // The subclass has stopped the thread already: writeMessage is gone by now.
    jassert (!isThreadRunning());
    removeListener (this);
    clearQueue();
}

bool ScheduledMidiSender::endsNotes (const juce::MidiMessage& message) noexcept
{
    const auto* data = message.getRawData();

    // Note and controller messages have three bytes; shorter ones, such as a program change,
    // cannot end a note and have no data[2] to read.
    if (message.getRawDataSize() < 3)
        return false;

    // The mask strips the channel, so 0x93 is handled as 0x90.
    switch (data[0] & 0xF0)
    {
        case 0x80:
            return true;
        case 0x90:
            return data[2] == 0;
        case 0xB0:
            // 121 (reset controllers) and 122 (local control) lie between the two conditions and
            // do not count as ending notes.
            if (data[1] == 120 || data[1] >= 123)
                return true;

            return (data[1] == 64 || data[1] == 66 || data[1] == 69) && data[2] < 64;
        default:
            return false;
    }
}

ScheduledMidiSender::Node* ScheduledMidiSender::takeNode (bool forNoteEnd)
{
    // With 1025 nodes free an ordinary message still gets one; with 1024 it is refused, while
    // note-ends may use the list down to the last node.
    if (freeNodes != nullptr && (numFree > noteEndReserve || forNoteEnd))
    {
        auto* node = freeNodes;
        freeNodes = node->next;
        node->next = nullptr;
        --numFree;
        return node;
    }

    if (!forNoteEnd)
        return nullptr;

    // Rare: thousands of note-ends waiting. Losing one would leave a note sounding.
    auto* node = new Node();
    // Tells releaseNode to delete this node rather than add it to the free list, so numFree keeps
    // counting pool nodes alone.
    node->fromPool = false;
    return node;
}

// Takes queueLock itself for pool nodes, which is why the callers detach nodes under the lock and
// release them after leaving it.
void ScheduledMidiSender::releaseNode (Node* node)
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
    ++numFree;
}

void ScheduledMidiSender::insertNode (Node* node)
{
    // After the last node due at the same time or earlier.
    Node** link = &queueHead;

    // The <= steps past equal due times: with 10, 20, 20, 30 queued, a new 20 lands just before
    // 30. Working on the link rather than the node lets an empty queue and a new head need no
    // special case.
    while (*link != nullptr && (*link)->dueMs <= node->dueMs)
        link = &(*link)->next;

    node->next = *link;
    *link = node;
}

bool ScheduledMidiSender::queue (const juce::MidiMessage& message, double dueMs)
{
    const bool noteEnd = endsNotes (message);
    const juce::ScopedLock lock (queueLock);
    auto* node = takeNode (noteEnd);

    if (node == nullptr)
    {
        // Only a message that ends no notes can get here, because takeNode falls back to the heap
        // for note-ends.
        ++numDropped;
        return false;
    }

    node->message = message;
    node->dueMs = dueMs;
    insertNode (node);
    return true;
}

void ScheduledMidiSender::addMessagesToQueue (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond)
{
    // samplesPerSecond must be above 0. At 48000, sample position 480 is due 10 ms after startMs.
    const double msPerSample = 1000.0 / samplesPerSecond;
    bool queued = false;

    for (const auto metadata : buffer)
    {
        const auto message = metadata.getMessage();
        const auto dueMs = startMs + msPerSample * metadata.samplePosition;

        // queue() stands first in the || so that it runs even after an earlier event was queued.
        // The thread is then woken once for the whole buffer.
        if (trySendNow (message, dueMs) == Outcome::queue)
            queued = queue (message, dueMs) || queued;
    }

    if (queued)
        wakeUp();
}

void ScheduledMidiSender::addMessage (const juce::MidiMessage& message, double dueMs)
{
    if (trySendNow (message, dueMs) == Outcome::queue && queue (message, dueMs))
        wakeUp();
}

// Decides under the lock and writes outside it, so a slow destination does not block other threads
// that add messages. The caller must queue the message itself when the result is Outcome::queue.
ScheduledMidiSender::Outcome ScheduledMidiSender::trySendNow (const juce::MidiMessage& message, double dueMs)
{
    bool late = false;

    // Only when nothing is queued or being written: then every message added
    // before has left, and the order stays the order of arrival.
    {
        const juce::ScopedLock lock (queueLock);
        const auto now = clock.nowMs();
        const auto due = roundToMs (dueMs);
        late = isLate (now, due);

        // A late note-end goes on: it is written here if nothing is ahead of it, otherwise it
        // takes its place in the queue.
        if (late && !endsNotes (message))
        {
            ++numDropped;
            return Outcome::dropped;
        }

        if (queueHead != nullptr || writerBusy || due > now)
            return Outcome::queue;

        // Claimed before the lock is released, so a second adding thread queues its message
        // instead of overtaking this one.
        writerBusy = true;
        writingDueMs = due;
    }

    write (message, late);
    bool pending = false;

    {
        const juce::ScopedLock lock (queueLock);
        writerBusy = false;
        pending = queueHead != nullptr;
    }

    // The queue's thread may have stood back while this thread wrote.
    if (pending)
        wakeUp();

    return Outcome::written;
}

void ScheduledMidiSender::write (const juce::MidiMessage& message, bool late)
{
    writeMessage (message);
    ++numSent;

    // late is true here for note-ends alone, since the callers drop other late messages before
    // writing.
    if (late)
        ++numSentLate;
}

bool ScheduledMidiSender::getNextDueMs (double& dueMs) const
{
    const juce::ScopedLock lock (queueLock);

    if (queueHead == nullptr || writerBusy)
        return false;

    dueMs = queueHead->dueMs;
    return true;
}

bool ScheduledMidiSender::hasMessageDueBy (int64_t ms) const
{
    const juce::ScopedLock lock (queueLock);
    if (writerBusy)
        return writingDueMs <= ms;

    return queueHead != nullptr && roundToMs (queueHead->dueMs) <= ms;
}

void ScheduledMidiSender::clearQueue()
{
    // The whole list is detached in one step and released afterwards. A message run() has already
    // taken is no longer in it and is still handled there.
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

void ScheduledMidiSender::writeNoteEndsAndClear()
{
    Node* list = nullptr;

    {
        const juce::ScopedLock lock (queueLock);
        list = queueHead;
        queueHead = nullptr;
        writerBusy = true;
        // The lowest possible due time makes hasMessageDueBy() answer true for every ms until the
        // note-ends are out.
        writingDueMs = std::numeric_limits<int64_t>::min();
    }

    // Ended early rather than never: nothing will send these once the thread is gone.
    while (list != nullptr)
    {
        auto* next = list->next;

        if (endsNotes (list->message))
            write (list->message, false);

        releaseNode (list);
        list = next;
    }

    const juce::ScopedLock lock (queueLock);
    writerBusy = false;
}

void ScheduledMidiSender::run()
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

                // Sleeps until 20 ms before the due time: with due at 1000 and now at 900 the wait
                // is 80 ms, and from 980 on the node is taken. An earlier message added meanwhile
                // wakes the thread for a new look.
                if (now + wakeAheadMs < due)
                {
                    waitMs = due - now - wakeAheadMs;
                }
                else if (writerBusy)
                {
                    // A producer is writing a message due now; it wakes this
                    // thread when it is done, so no timed look is needed.
                    waitMs = idleWaitMs;
                }
                else
                {
                    // Once taken, the node keeps its turn: a message added during the last 20 ms
                    // waits behind it even if due sooner.
                    node = queueHead;
                    queueHead = node->next;
                    writerBusy = true;
                    writingDueMs = due;
                }
            }
        }

        if (node != nullptr)
        {
            const auto due = roundToMs (node->dueMs);
            const bool noteEnd = endsNotes (node->message);
            // This wait is outside queueLock, so other threads can go on adding messages. The stop
            // check lets it end before the due time.
            const bool stopped = now < due && !clock.waitUntil (due, shouldStop);

            // Lateness is measured against the time the node was looked at.
            const bool late = isLate (now, due);

            // On a stop during the wait a note-end goes out early; any other message is discarded
            // without being counted as dropped.
            if (stopped)
            {
                if (noteEnd)
                    write (node->message, false);
            }
            else if (!late || noteEnd)
            {
                write (node->message, late);
            }
            else
            {
                ++numDropped;
            }

            {
                const juce::ScopedLock lock (queueLock);
                writerBusy = false;
            }

            releaseNode (node);

            if (stopped)
                break;

            // Looks at the queue again without sleeping, since the next message may be due
            // already.
            continue;
        }

        // The cap is applied before the multiplication, so a due time very far ahead cannot
        // overflow the product. Waking early is harmless: the loop just looks again.
        wakeSignal.wait (std::min<int64_t> (waitMs, std::numeric_limits<int>::max()) * 1000);
    }

    // Both ways out of the loop lead here, still on this thread, so queued note-ends are written
    // before it finishes.
    writeNoteEndsAndClear();
}
