#pragma once

#include <functional>

/** Time and delayed calls of the mapping chain: the event windows and trigger
    lock of input combinations, their delayed release and the activity notices
    of mapping inputs.

    Any thread may read the time or ask for a delayed call; delayed calls run
    on the message thread. The program uses the system clock and JUCE timers;
    tests install a clock they advance by hand with ScopedOverride. */
class MappingClock
{
public:
    virtual ~MappingClock() = default;

    /** Milliseconds of a steady clock; only differences mean anything. */
    virtual double getMilliseconds() const noexcept = 0;

    /** Runs job on the message thread once delayMs have passed. */
    virtual void callAfterDelay (int delayMs, std::function<void()> job) = 0;

    /** The clock in use: an installed override, else the system clock. */
    static MappingClock& get() noexcept;

    /** Installs a clock for the lifetime of this object. Install it before
        any mapping object exists and remove it after they are gone. */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (MappingClock& clock) noexcept;
        ~ScopedOverride();

        ScopedOverride (const ScopedOverride&) = delete;
        ScopedOverride& operator= (const ScopedOverride&) = delete;

    private:
        MappingClock* previous;
    };
};
