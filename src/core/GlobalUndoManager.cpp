#include "core/GlobalUndoManager.h"

#include <atomic>

namespace
{
std::atomic<juce::UndoManager*> instance{nullptr};
juce::CriticalSection instanceLock;
bool creating = false;
} // namespace

juce::UndoManager* getGlobalUndoManager()
{
    // The pointer is atomic so that the unlocked fast path is no data race.
    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;

    const juce::ScopedLock sl (instanceLock);

    if (instance.load (std::memory_order_relaxed) == nullptr && !creating)
    {
        creating = true;
        instance.store (new juce::UndoManager(), std::memory_order_release);
        creating = false;
    }

    return instance.load (std::memory_order_relaxed);
}

void deleteGlobalUndoManager()
{
    const juce::ScopedLock sl (instanceLock);
    delete instance.exchange (nullptr);
}
