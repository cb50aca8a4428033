/*
 * Runs web requests in order on one background thread and owns the single instance that does so.
 * addJob puts a job in a lock-free queue and wakes the thread; run takes jobs out through
 * runOneJob and sleeps when there are none. Results that touch the interface go back to the
 * message thread. At shut-down the pending start-up check is dropped first, then the thread
 * empties the queue before it ends.
 */
#include "app/WebCommunicationManager.h"
#include "devices/ThreadJobs.h"

#include "app/ShellConstants.h"
#include "app/WebService.h"
#include "core/DialogService.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace
{
std::atomic<WebCommunicationManager*> instance{nullptr};
juce::CriticalSection instanceLock;
// Guarded by instanceLock. The lock lets its own thread in again, so this flag is what keeps a
// getInstance call made during construction from building a second manager; such a call gets null.
bool creating = false;

const juce::String latestVersionTitle{"Zarvin Latest Version"};

/** Message boxes belong to the message thread, wherever the check ran. */
void showNotice (const juce::String& title, const juce::String& message)
{
    auto show = [title, message] { DialogService::showNotice (title, message, DialogService::Icon::NoIcon); };

    if (juce::MessageManager::existsAndIsCurrentThread())
        show();
    else
        ThreadJobs::postToMessageThread (show);
}
} // namespace

WebCommunicationManager* WebCommunicationManager::getInstanceWithoutCreating() noexcept
{
    return instance.load (std::memory_order_acquire);
}

WebCommunicationManager* WebCommunicationManager::getInstance()
{
    // The pointer is atomic so that the unlocked fast path is no data race.
    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;

    const juce::ScopedLock sl (instanceLock);

    // Checked again under the lock, as another thread may have created the manager since the
    // unlocked look.
    if (instance.load (std::memory_order_relaxed) == nullptr && !creating)
    {
        creating = true;
        // The release store pairs with the acquire loads: a thread that sees the pointer also sees
        // the finished object.
        instance.store (new WebCommunicationManager(), std::memory_order_release);
        creating = false;
    }

    return instance.load (std::memory_order_relaxed);
}

void WebCommunicationManager::deleteInstance()
{
    WebCommunicationManager* manager = nullptr;

    {
        const juce::ScopedLock sl (instanceLock);
        manager = instance.exchange (nullptr);
    }

    // Deleted outside the lock: it waits for its jobs, which may ask for the instance.
    delete manager;
}

/** A step run once on the message thread after a delay. */
class WebCommunicationManager::DelayedStep final : private juce::Timer
{
public:
    DelayedStep (int delayMs, std::function<void()> stepToRun)
        : step (std::move (stepToRun))
    {
        startTimer (delayMs);
    }

    ~DelayedStep() override { stopTimer(); }

private:
    void timerCallback() override
    {
        // A timer repeats until stopped. Stopping it and emptying step before the call makes the
        // step run once.
        stopTimer();

        if (auto toRun = std::exchange (step, nullptr))
            toRun();
    }

    std::function<void()> step;
};

WebCommunicationManager::WebCommunicationManager()
    : juce::Thread ("WebCommunicationManager")
{
    startThread();
}

WebCommunicationManager::~WebCommunicationManager()
{
    // The delayed step holds a plain pointer to this manager and would queue a job on it, so it
    // goes before the thread is stopped.
    startUpCheck.reset();
    stopThread (-1);

    auto* self = this;
    // Clears the pointer only while it still names this manager; after deleteInstance it no longer
    // does, and a different instance is left alone.
    instance.compare_exchange_strong (self, nullptr);
}

void WebCommunicationManager::addJob (std::function<void()> job)
{
    {
        // The slot is published when scope is destroyed, so it must be filled before the block
        // ends. A single slot never wraps round, so looking at the first block is enough.
        const auto scope = fifo.write (1);

        if (scope.blockSize1 == 0)
            return;

        slots[(size_t) scope.startIndex1] = std::make_unique<std::function<void()>> (std::move (job));
    }

    // After the scope has published the job: an idle manager sleeps until woken.
    notify();
}

bool WebCommunicationManager::runOneJob()
{
    // The job is moved out and its slot released before it runs, so a slow request takes no room
    // in the queue and is not counted as waiting.
    std::unique_ptr<std::function<void()>> job;

    {
        const auto scope = fifo.read (1);

        if (scope.blockSize1 == 0)
            return false;

        job = std::move (slots[(size_t) scope.startIndex1]);
    }

    if (job != nullptr && *job)
        (*job)();

    // An empty job is skipped but still counts as taken, so the loop that drains the queue goes on
    // to the next one.
    return true;
}

// A job added between a failed runOneJob and the wait is not missed: its notify stays pending and
// makes the wait return at once.
void WebCommunicationManager::run()
{
    // An idle manager sleeps until a job arrives or it is told to stop, so the
    // idle program spends no processor time here.
    while (!threadShouldExit())
        if (!runOneJob())
            wait (-1);

    // Jobs are never dropped at shut-down: those still queued run now, in order.
    while (runOneJob())
    {
    }
}

void WebCommunicationManager::startUp (std::function<void()> continuation, juce::Value newVersionAvailable)
{
    ThreadJobs::postToMessageThread (
        [continuation = std::move (continuation), newVersionAvailable]
        {
            // Looked up when the step runs, since the manager may have been deleted after the step
            // was posted.
            auto* manager = getInstanceWithoutCreating();

            if (manager != nullptr)
                manager->startUpCheck = std::make_unique<DelayedStep> (
                    startUpCheckDelayMs,
                    [manager, newVersionAvailable]
                    {
                        // Read on the message thread, then handed to the job as a copy.
                        const auto address = WebService::getBaseAddress();
                        manager->addJob (
                            [address, newVersionAvailable]
                            {
                                const auto result = checkForNewVersion (Shell::applicationVersion, false, address);

                                // A failed check leaves isUpToDate true, so the flag is set only
                                // when a newer version was really read.
                                if (!result.isUpToDate)
                                    ThreadJobs::postToMessageThread ([newVersionAvailable]() mutable
                                                                     { newVersionAvailable = true; });
                            });
                    });

            // Runs even when the manager is gone: the application's start-up must not depend on
            // the version check.
            if (continuation)
                continuation();
        });
}

VersionCheckResult WebCommunicationManager::checkForNewVersion (const juce::String& currentVersion, bool interactive,
                                                                const juce::String& baseAddress)
{
    juce::String latest;
    const auto result = VersionCheck::ask (baseAddress, currentVersion, latest);

    if (interactive)
    {
        // Tested first because a failed check also reports isUpToDate and would otherwise be shown
        // as having the latest version.
        if (!result.wasChecked)
            showNotice (latestVersionTitle, "Unable to check for the latest version of Zarvin at this time.");
        else if (!result.isUpToDate)
            showNotice ("Please Update Zarvin", "There is a newer version of Zarvin.\n\nYour Version: " +
                                                    currentVersion + "\n\nLatest Version: " + latest);
        else
            showNotice (latestVersionTitle, "You have the latest version of Zarvin available");
    }

    return result;
}

VersionCheckResult WebCommunicationManager::checkForNewVersion (const juce::String& currentVersion, bool interactive)
{
    return checkForNewVersion (currentVersion, interactive, WebService::getBaseAddress());
}
