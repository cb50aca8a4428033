#pragma once

#include <cstdint>
#include <functional>

namespace zarvin::platform
{

/** A monotonic millisecond clock with 64-bit counts, so that nothing wraps
    after weeks of uptime. Queues that wait for due times take one by
    reference, which lets tests drive time by hand.
    Thread-safe: any thread may read the time or wait. */
class MonotonicClock
{
public:
    virtual ~MonotonicClock() = default;

    /** Milliseconds since an arbitrary fixed start. */
    virtual int64_t nowMs() const = 0;

    /** Returns once nowMs() has reached targetMs (true), or as soon as
        shouldStop answers true (false). Sleeps in short steps and spins
        through the last milliseconds, so the wait ends on time. */
    virtual bool waitUntil (int64_t targetMs, const std::function<bool()>& shouldStop) = 0;

    /** The process-wide clock over std::chrono::steady_clock. */
    static MonotonicClock& getSystemClock();
};

} // namespace zarvin::platform
