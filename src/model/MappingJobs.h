#pragma once

#include "devices/DeviceManager.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <utility>

/** Cross-thread jobs of the mapping chain. Mapping objects are bound to tree
    nodes, so their last reference must go on the message thread: a job that
    took a strong reference on the "DeviceManager" thread hands it back. */
namespace MappingJobs
{
/** Lets go of the reference on the message thread. */
template <typename T>
void releaseOnMessageThread (std::shared_ptr<T> object)
{
    if (object != nullptr)
        juce::MessageManager::callAsync ([keep = std::move (object)] {});
}

/** Runs fn (object) on the "DeviceManager" thread when the object still
    exists by then; nothing otherwise. */
template <typename T, typename Fn>
void callOnDeviceThread (std::weak_ptr<T> weak, Fn fn)
{
    DeviceManager::getInstance()->callOnDeviceThread (
        [weak = std::move (weak), fn = std::move (fn)]() mutable
        {
            if (auto object = weak.lock())
            {
                fn (*object);
                releaseOnMessageThread (std::move (object));
            }
        });
}

/** Runs fn (object) on the message thread when the object still exists by then. */
template <typename T, typename Fn>
void callOnMessageThread (std::weak_ptr<T> weak, Fn fn)
{
    juce::MessageManager::callAsync (
        [weak = std::move (weak), fn = std::move (fn)]() mutable
        {
            if (auto object = weak.lock())
                fn (*object);
        });
}
} // namespace MappingJobs
