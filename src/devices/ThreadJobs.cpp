/*
 * Jobs are passed on to JUCE's message queue or to the device manager's own queue, and the result
 * tells whether a queue took the job, not whether it has run.
 */
#include "devices/ThreadJobs.h"

#include "devices/DeviceManager.h"

#include <juce_events/juce_events.h>

namespace ThreadJobs
{
bool isDeviceThread() noexcept
{
    // Looks without creating, so a mere check never brings a manager into being; the posting
    // functions below use getInstance.
    if (auto* manager = DeviceManager::getInstanceWithoutCreating())
        return manager->isDeviceThread();

    return juce::MessageManager::existsAndIsCurrentThread();
}

bool postToMessageThread (Job job)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;

    return juce::MessageManager::callAsync (std::move (job));
}

bool postToDeviceThread (Job job)
{
    auto* manager = DeviceManager::getInstance();

    if (manager == nullptr)
        return false;

    manager->callOnDeviceThreadWithoutDropping (std::move (job));
    return true;
}

bool postDroppableToDeviceThread (Job job)
{
    auto* manager = DeviceManager::getInstance();
    return manager != nullptr && manager->callOnDeviceThread (std::move (job));
}
} // namespace ThreadJobs
