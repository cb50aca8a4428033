#include "core/EngineHost.h"

std::atomic<EngineHost*> EngineHost::installed{nullptr};

EngineHost& EngineHost::get() noexcept
{
    static EngineHost nothing;
    auto* host = installed.load (std::memory_order_acquire);
    return host != nullptr ? *host : nothing;
}

void EngineHost::install (EngineHost* host) noexcept
{
    installed.store (host, std::memory_order_release);
}

EngineHost::Scoped::Scoped (EngineHost& host) noexcept
    : previous (installed.exchange (&host, std::memory_order_acq_rel))
{
}

EngineHost::Scoped::~Scoped()
{
    installed.store (previous, std::memory_order_release);
}

const DeviceViewRegistry* EngineHost::getDeviceViews() const
{
    return nullptr;
}

std::shared_ptr<OutputDevice> EngineHost::createOutput (const juce::ValueTree&)
{
    return nullptr;
}
