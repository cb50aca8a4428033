/*
 * Holds the installed host in one atomic pointer, with a shared do-nothing instance behind it so
 * that callers of get() need no null check. Installing and scoping both change the pointer before
 * they tell the listeners, so a listener that calls get() from its callback already sees the new
 * host.
 */
#include "core/EngineHost.h"

std::atomic<EngineHost*> EngineHost::installed{nullptr};

namespace
{
juce::ListenerList<EngineHost::Listener>& listeners()
{
    static juce::ListenerList<EngineHost::Listener> list;
    return list;
}
} // namespace

EngineHost& EngineHost::get() noexcept
{
    static EngineHost nothing;
    auto* host = installed.load (std::memory_order_acquire);
    return host != nullptr ? *host : nothing;
}

void EngineHost::install (EngineHost* host) noexcept
{
    installed.store (host, std::memory_order_release);
    tellListeners();
}

// Nested scopes must end in reverse order, because each destructor puts back the host it found,
// which may be null.
EngineHost::Scoped::Scoped (EngineHost& host) noexcept
    : previous (installed.exchange (&host, std::memory_order_acq_rel))
{
    tellListeners();
}

EngineHost::Scoped::~Scoped()
{
    installed.store (previous, std::memory_order_release);
    tellListeners();
}

void EngineHost::addListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listeners().add (listener);
}

void EngineHost::removeListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listeners().remove (listener);
}

// The listeners are views, which live on the message thread only.
void EngineHost::tellListeners()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        listeners().call ([] (Listener& l) { l.engineHostChanged(); });
}

const DeviceViewRegistry* EngineHost::getDeviceViews() const
{
    return nullptr;
}

std::shared_ptr<OutputDevice> EngineHost::createOutput (const juce::ValueTree&)
{
    return nullptr;
}
