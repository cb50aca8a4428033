#include "model/SignalHistory.h"

#include "devices/ThreadJobs.h"

SignalHistory& SignalHistory::getInstance() noexcept
{
    static SignalHistory instance;
    return instance;
}

void SignalHistory::push (float value) noexcept
{
    values[(std::size_t) writeIndex] = value;
    writeIndex = (writeIndex + 1) % size;
}

void SignalHistory::clear() noexcept
{
    values.fill (0.0f);

    // What was queued belongs to the mapping shown before.
    const std::lock_guard<std::mutex> lock (postedLock);
    postedStart = postedCount = 0;
}

float SignalHistory::getValue (int index) const noexcept
{
    return index >= 0 && index < size ? values[(std::size_t) index] : 0.0f;
}

void SignalHistory::post (float value)
{
    auto& history = getInstance();

    {
        const std::lock_guard<std::mutex> lock (history.postedLock);

        if (history.postedCount == size) // the oldest queued value gives way
        {
            history.postedStart = (history.postedStart + 1) % size;
            --history.postedCount;
        }

        history.posted[(std::size_t) ((history.postedStart + history.postedCount) % size)] = value;
        ++history.postedCount;
    }

    int expected = 0;

    if (history.pendingPosts.compare_exchange_strong (expected, 1))
        if (!ThreadJobs::postToMessageThread ([] { getInstance().takePosted(); }))
            history.pendingPosts = 0; // no message loop: the values wait for the next post
}

void SignalHistory::takePosted() noexcept
{
    // Cleared first: a value queued from here on posts again, so none waits unseen.
    pendingPosts = 0;

    std::array<float, size> taken;
    int count = 0;

    {
        const std::lock_guard<std::mutex> lock (postedLock);

        for (; count < postedCount; ++count)
            taken[(std::size_t) count] = posted[(std::size_t) ((postedStart + count) % size)];

        postedStart = postedCount = 0;
    }

    for (int i = 0; i < count; ++i)
        push (taken[(std::size_t) i]);
}
