#pragma once

#include "app/VersionCheck.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <functional>
#include <memory>

/** The web job thread ("WebCommunicationManager"): runs queued jobs one at a
    time, so requests to the maker's web service never block the user
    interface. At start-up it carries the application's start-up continuation
    to the message thread and, startUpCheckDelayMs later, checks on its thread
    for a newer version.

    Threads: addJob, startUp and the instance functions on the message thread
    (the queue has that one producer); the jobs on the manager's thread. */
class WebCommunicationManager final : private juce::Thread
{
public:
    /** Slots of the job queue; one stays free, so at most queueSize - 1 jobs wait. */
    static constexpr int queueSize = 4096;
    static constexpr int startUpCheckDelayMs = 3000;

    /** The instance, created on first use. */
    static WebCommunicationManager* getInstance();
    static WebCommunicationManager* getInstanceWithoutCreating() noexcept;
    /** Clears the instance pointer, then deletes the manager (which waits for its jobs). */
    static void deleteInstance();

    /** Stops the thread without a time limit: the job running and every job
        still queued run to their end first. */
    ~WebCommunicationManager() override;

    /** Queues the job and wakes the manager; a full queue drops it silently.
        Never waits for the manager. */
    void addJob (std::function<void()> job);

    /** Called once after the agreement window. Posts one step to the message
        thread that schedules the quiet version check startUpCheckDelayMs later
        and then runs the continuation. A newer version sets newVersionAvailable
        to true on the message thread. */
    void startUp (std::function<void()> continuation, juce::Value newVersionAvailable);

    /** Asks the web service at baseAddress for the latest version and compares
        it with currentVersion. Interactive, the outcome is shown in a message
        box. Blocks the calling thread for the request. */
    static VersionCheckResult checkForNewVersion (const juce::String& currentVersion, bool interactive,
                                                  const juce::String& baseAddress);

    /** The same against the address in the settings (message thread). */
    static VersionCheckResult checkForNewVersion (const juce::String& currentVersion, bool interactive);

    /** Jobs waiting in the queue. */
    int getNumWaitingJobs() const noexcept { return fifo.getNumReady(); }

private:
    class DelayedStep;

    WebCommunicationManager();

    void run() override;
    bool runOneJob();

    juce::AbstractFifo fifo{queueSize};
    std::array<std::unique_ptr<std::function<void()>>, queueSize> slots;

    // The start-up check waits here (message thread): a program that ends
    // sooner drops it with the manager instead of leaving a timer behind.
    std::unique_ptr<DelayedStep> startUpCheck;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebCommunicationManager)
};
