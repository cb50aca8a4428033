#include "outputs/OutputDevice.h"

#include "core/EngineHost.h"
#include "outputs/OutputIds.h"

namespace
{
std::atomic<bool> globalMute{false};
std::atomic<int> soloCount{0};
} // namespace

OutputDevice::OutputDevice (const juce::Identifier& nodeType)
    : PropertyOwner (nodeType)
{
    addProperty (OutputIds::Mute, false);
    addProperty (OutputIds::Solo, false);
}

OutputDevice::~OutputDevice()
{
    mute.removeListener (this);
    solo.removeListener (this);
}

void OutputDevice::bindMuteAndSolo (const juce::ValueTree& outputNode)
{
    auto node = outputNode;
    mute.referTo (node.getPropertyAsValue (OutputIds::Mute, nullptr));
    solo.referTo (node.getPropertyAsValue (OutputIds::Solo, nullptr));
    muted = (bool) mute.getValue();
    soloed = (bool) solo.getValue();
    mute.addListener (this);
    solo.addListener (this);
}

void OutputDevice::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (mute))
        muted = (bool) value.getValue();
    else if (value.refersToSameSourceAs (solo))
        soloed = (bool) value.getValue();
}

bool OutputDevice::sendIfAllowed (float value, bool ownerSoloed)
{
    if (globalMuteIsOn() && !ignoresGlobalMute())
        return false;

    if (muted)
        return false;

    if (!(soloed || getSoloCount() == 0 || ownerSoloed))
        return false;

    sendValue (value);
    return true;
}

bool OutputDevice::globalMuteIsOn() noexcept
{
    return globalMute.load (std::memory_order_relaxed);
}

void OutputDevice::setGlobalMuteIsOn (bool isOn) noexcept
{
    globalMute.store (isOn, std::memory_order_relaxed);
}

int OutputDevice::getSoloCount() noexcept
{
    return soloCount.load (std::memory_order_relaxed);
}

void OutputDevice::setSoloCount (int count) noexcept
{
    soloCount.store (count, std::memory_order_relaxed);
}

juce::ValueTree OutputDevice::getProjectRoot()
{
    return EngineHost::get().getOutputsProjectRoot();
}
