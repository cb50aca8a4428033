#pragma once

#include <atomic>
#include <cstdint>

namespace zarvin::platform
{

/** Wakes one waiting thread from any number of others.

    notify() takes no lock and allocates nothing; it makes a system call only
    while the waiter sleeps, and does nothing at all while a wake-up is still
    pending. A notify() that comes while the waiter is busy is kept, and the
    waiter's next wait() returns at once: a producer that adds work and then
    notifies can never leave the waiter asleep beside that work, whenever the
    waiter last looked.

    Threads: notify from any thread; wait from one thread only. On Linux the
    sleep is a futex on the state word itself. */
class WakeSignal
{
public:
    WakeSignal() = default;

    /** Any thread. */
    void notify() noexcept;

    /** The waiting thread. Returns true when notified (also by a notify()
        made before the call), false when timeoutUs passed first or the
        sleep was interrupted. A timeout of 0 only takes a pending wake-up. */
    bool wait (int64_t timeoutUs) noexcept;

private:
    enum : uint32_t
    {
        idle = 0,
        notified = 1,
        sleeping = 2
    };

    std::atomic<uint32_t> state{idle};

    static_assert (sizeof (std::atomic<uint32_t>) == sizeof (uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
                   "the futex word is the atomic itself");

    WakeSignal (const WakeSignal&) = delete;
    WakeSignal& operator= (const WakeSignal&) = delete;
};

} // namespace zarvin::platform
