#pragma once

#include "model/MappingClock.h"

#include <atomic>
#include <map>
#include <mutex>

namespace zarvin::test
{

/** A mapping clock that stands still until advance() moves it. Delayed calls
    run inside advance(), in the order they fall due, on the calling thread
    (the message thread in tests). Installs itself while it exists. */
class ManualMappingClock final : public MappingClock
{
public:
    ManualMappingClock()
        : scoped (*this)
    {
    }

    double getMilliseconds() const noexcept override { return now.load(); }

    void callAfterDelay (int delayMs, std::function<void()> job) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        jobs.emplace (now.load() + delayMs, std::move (job));
    }

    /** Moves the time on and runs every delayed call that fell due. */
    void advance (double milliseconds)
    {
        const double target = now.load() + milliseconds;

        for (;;)
        {
            std::function<void()> job;
            {
                std::lock_guard<std::mutex> lock (mutex);
                auto first = jobs.begin();

                if (first == jobs.end() || first->first > target)
                    break;

                now = first->first;
                job = std::move (first->second);
                jobs.erase (first);
            }
            job();
        }

        now = target;
    }

    int getNumPendingCalls() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return (int) jobs.size();
    }

private:
    std::atomic<double> now{1000.0};
    mutable std::mutex mutex;
    std::multimap<double, std::function<void()>> jobs;
    ScopedOverride scoped;
};

} // namespace zarvin::test
