/*
 * Supplies time and delayed calls from JUCE unless an override is installed, which get() looks up
 * anew at each call.
 */
#include "model/MappingClock.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace
{
class SystemMappingClock final : public MappingClock
{
public:
    double getMilliseconds() const noexcept override { return juce::Time::getMillisecondCounterHiRes(); }

    void callAfterDelay (int delayMs, std::function<void()> job) override
    {
        juce::Timer::callAfterDelay (delayMs, std::move (job));
    }
};

SystemMappingClock systemClock;
std::atomic<MappingClock*> overrideClock{nullptr};
} // namespace

MappingClock& MappingClock::get() noexcept
{
    if (auto* clock = overrideClock.load (std::memory_order_acquire))
        return *clock;

    return systemClock;
}

MappingClock::ScopedOverride::ScopedOverride (MappingClock& clock) noexcept
    : previous (overrideClock.exchange (&clock, std::memory_order_acq_rel))
{
}

// Puts back the clock found at construction, so nested overrides must end in reverse order;
// otherwise a pointer to an ended one could return.
MappingClock::ScopedOverride::~ScopedOverride()
{
    overrideClock.store (previous, std::memory_order_release);
}
