#include "platform/WakeSignal.h"

#if defined(__linux__)
#include <cerrno>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <chrono>
#include <condition_variable>
#include <mutex>
#endif

namespace zarvin::platform
{

namespace
{
#if defined(__linux__)
uint32_t* word (std::atomic<uint32_t>& state) noexcept
{
    return reinterpret_cast<uint32_t*> (&state);
}

void sleepWhile (std::atomic<uint32_t>& state, uint32_t value, int64_t timeoutUs) noexcept
{
    timespec timeout{};
    timeout.tv_sec = (time_t) (timeoutUs / 1'000'000);
    timeout.tv_nsec = (long) ((timeoutUs % 1'000'000) * 1000);
    // Returns at once when the word no longer holds the value: a notify()
    // between the caller's exchange and this call is not slept through.
    syscall (SYS_futex, word (state), FUTEX_WAIT_PRIVATE, value, &timeout, nullptr, 0);
}

void wakeSleeper (std::atomic<uint32_t>& state) noexcept
{
    syscall (SYS_futex, word (state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
#else
// Elsewhere a condition variable; its lock is taken only while the waiter sleeps.
std::mutex sleepLock;
std::condition_variable sleepers;

void sleepWhile (std::atomic<uint32_t>& state, uint32_t value, int64_t timeoutUs) noexcept
{
    std::unique_lock<std::mutex> lock (sleepLock);
    sleepers.wait_for (lock, std::chrono::microseconds (timeoutUs), [&] { return state.load() != value; });
}

void wakeSleeper (std::atomic<uint32_t>&) noexcept
{
    {
        const std::lock_guard<std::mutex> lock (sleepLock);
    }
    sleepers.notify_all();
}
#endif
} // namespace

void WakeSignal::notify() noexcept
{
    // Already pending: the waiter has not taken it yet, so it will look at
    // its work again after this producer's.
    if (state.load() == notified)
        return;

    if (state.exchange (notified) == sleeping)
        wakeSleeper (state);
}

bool WakeSignal::wait (int64_t timeoutUs) noexcept
{
    auto expected = (uint32_t) idle;

    // Fails only when a wake-up is pending: then there is no sleep at all.
    if (state.compare_exchange_strong (expected, sleeping) && timeoutUs > 0)
        sleepWhile (state, sleeping, timeoutUs);

    return state.exchange (idle) == notified;
}

} // namespace zarvin::platform
