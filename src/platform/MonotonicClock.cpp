#include "platform/MonotonicClock.h"

#include <chrono>
#include <thread>

namespace zarvin::platform
{

namespace
{
class SteadyClock final : public MonotonicClock
{
public:
    int64_t nowMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
    }

    bool waitUntil (int64_t targetMs, const std::function<bool()>& shouldStop) override
    {
        // Sleep while more than a few milliseconds remain (in steps short
        // enough to notice a stop request), then spin to the exact count.
        constexpr int64_t spinMs = 2;
        constexpr int64_t maxStepMs = 5;

        for (;;)
        {
            const auto now = nowMs();

            if (now >= targetMs)
                return true;

            if (shouldStop && shouldStop())
                return false;

            const auto remaining = targetMs - now;

            if (remaining > spinMs)
                std::this_thread::sleep_for (std::chrono::milliseconds (std::min (remaining - spinMs, maxStepMs)));
            else
                std::this_thread::yield();
        }
    }
};
} // namespace

MonotonicClock& MonotonicClock::getSystemClock()
{
    static SteadyClock clock;
    return clock;
}

} // namespace zarvin::platform
