#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <utility>

/** Checks, in debug builds, that the caller runs on the "DeviceManager" thread
    (see ThreadJobs::isDeviceThread); the message thread's counterpart is
    JUCE_ASSERT_MESSAGE_THREAD. A failed check goes to juce::Logger. */
#define ZARVIN_ASSERT_DEVICE_THREAD jassert (ThreadJobs::isDeviceThread())

/** The program's one way of handing work from one thread to another: to the
    message thread, which owns the trees, values and views, and to the
    "DeviceManager" thread, which owns the device list and the mapping chain.

    A job for the "DeviceManager" thread is kept until it runs unless it is
    posted as droppable: only a job that a later one repeats (a refresh, a
    value sent again) may be lost when 4095 jobs wait already. Jobs that
    add, remove, release or detach objects must never be dropped. */
namespace ThreadJobs
{
using Job = std::function<void()>;

/** Any thread. True on the "DeviceManager" thread; while no device manager
    exists (start-up, shut-down, code driven without one) the message thread
    stands in for it. */
bool isDeviceThread() noexcept;

/** Any thread. Runs the job on the message thread later, after the jobs posted
    before it. False when no message manager exists; the job is then
    destroyed without running. */
bool postToMessageThread (Job job);

/** Any thread. Runs the job on the "DeviceManager" thread (started when none
    runs yet), after the jobs posted before it; never dropped. False only while
    the device manager is being made or has gone. */
bool postToDeviceThread (Job job);

/** Any thread. Like postToDeviceThread, but the job is dropped (and false is
    returned) when the queue is full. */
bool postDroppableToDeviceThread (Job job);

/** Lets go of the reference on the message thread, from a posted job (at
    once when no message manager exists). For
    objects bound to tree nodes or values, whose last reference must go where
    those live. */
template <typename T>
void releaseOnMessageThread (std::shared_ptr<T> object)
{
    if (object != nullptr)
        postToMessageThread ([keep = std::move (object)] {});
}

/** Runs fn (object) on the "DeviceManager" thread when the object still
    exists by then (droppable: nothing happens when the queue is full). The
    reference the job took is let go on the message thread. */
template <typename T, typename Fn>
void callOnDeviceThread (std::weak_ptr<T> weak, Fn fn)
{
    postDroppableToDeviceThread (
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
    postToMessageThread (
        [weak = std::move (weak), fn = std::move (fn)]() mutable
        {
            if (auto object = weak.lock())
                fn (*object);
        });
}
} // namespace ThreadJobs
