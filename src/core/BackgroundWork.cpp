#include "core/BackgroundWork.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>

namespace BackgroundWork
{
namespace
{
// A stuck job would hold up the end of the program for this long at most.
constexpr int stopTimeoutMs = 60000;

/** The worker threads; deleted by the program's shut-down (or JUCE's, which
    comes before the message thread goes) so that no worker outlives it. */
class Pool : private juce::DeletedAtShutdown
{
public:
    ~Pool() override
    {
        pool.removeAllJobs (true, stopTimeoutMs);
        clearInstance (this);
    }

    static void post (Job job)
    {
        const std::lock_guard<std::mutex> lock (instanceLock());

        if (instance() == nullptr)
            instance() = new Pool();

        instance()->pool.addJob (std::move (job));
    }

    static int countJobs()
    {
        const std::lock_guard<std::mutex> lock (instanceLock());
        return instance() != nullptr ? instance()->pool.getNumJobs() : 0;
    }

    static void stop()
    {
        Pool* stopping = nullptr;

        {
            const std::lock_guard<std::mutex> lock (instanceLock());
            std::swap (stopping, instance());
        }

        delete stopping;
    }

private:
    Pool() = default;

    static void clearInstance (Pool* pool)
    {
        const std::lock_guard<std::mutex> lock (instanceLock());

        if (instance() == pool)
            instance() = nullptr;
    }

    static std::mutex& instanceLock()
    {
        static std::mutex lock;
        return lock;
    }

    static Pool*& instance()
    {
        static Pool* current = nullptr;
        return current;
    }

    juce::ThreadPool pool{numThreads};
};
} // namespace

void run (Job job)
{
    if (job != nullptr)
        Pool::post (std::move (job));
}

void run (Job work, Job done)
{
    run (
        [work = std::move (work), done = std::move (done)]() mutable
        {
            if (work != nullptr)
                work();

            // Both travel back, so that whatever they hold is let go where it belongs.
            juce::MessageManager::callAsync (
                [work = std::move (work), done = std::move (done)]() mutable
                {
                    if (done != nullptr)
                        done();

                    done = nullptr;
                    work = nullptr;
                });
        });
}

bool shouldStop() noexcept
{
    const auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}

int getNumJobs()
{
    return Pool::countJobs();
}

void stopAll()
{
    Pool::stop();
}

} // namespace BackgroundWork
