#pragma once

#include <atomic>
#include <mutex>

/** Hands the latest of a stream of values from a receiving thread to the
    message thread with at most one message on its way: a peer that floods
    reports then costs one slot and one queued message, never a message per
    datagram. A value put while a delivery is on its way replaces the waiting
    one; the delivery that follows takes whatever is latest, so the last value
    always arrives.

    Threads: put from any thread; take on the thread that runs the deliveries. */
template <typename Value>
class LatestValueMailbox
{
public:
    /** Stores the value; true when the caller must post a delivery that calls take(). */
    bool put (const Value& value)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            latest = value;
        }

        return !pending.exchange (true);
    }

    /** The latest value; a put after this posts a new delivery. */
    Value take()
    {
        pending = false;
        const std::lock_guard<std::mutex> lock (mutex);
        return latest;
    }

private:
    std::mutex mutex;
    Value latest{};
    std::atomic<bool> pending{false};
};
