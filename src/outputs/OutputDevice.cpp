/*
 * Decides whether a mapped value reaches an output's effect. A follower copies the node's mute and
 * solo properties into atomic flags, and sendIfAllowed reads these together with the process-wide
 * mute and solo count before it calls the derived class's sendValue.
 */
#include "outputs/OutputDevice.h"

#include "core/EngineHost.h"
#include "outputs/OutputIds.h"

namespace
{
// Relaxed access is enough, as no other data is published through these two values.
std::atomic<bool> globalMute{false};
std::atomic<int> soloCount{0};
} // namespace

OutputDevice::OutputDevice (const juce::Identifier& nodeType)
    : PropertyOwner (nodeType)
{
    addProperty (OutputIds::Mute, false);
    addProperty (OutputIds::Solo, false);
}

OutputDevice::~OutputDevice() = default;

void OutputDevice::bindMuteAndSolo (const juce::ValueTree& outputNode)
{
    muteAndSolo.follow (outputNode);
}

void OutputDevice::MuteAndSoloFollower::follow (const juce::ValueTree& outputNode)
{
    // The old node is released before the handle changes. The flags are then read at once, because
    // the listener reports only later changes.
    node.removeListener (this);
    node = outputNode;
    owner.muted = (bool) node[OutputIds::Mute];
    owner.soloed = (bool) node[OutputIds::Solo];
    node.addListener (this);
}

void OutputDevice::MuteAndSoloFollower::valueTreePropertyChanged (juce::ValueTree& changed,
                                                                  const juce::Identifier& property)
{
    // Changes in child nodes are reported here too and must not touch the flags.
    if (changed != node)
        return;

    if (property == OutputIds::Mute)
        owner.muted = (bool) node[OutputIds::Mute];
    else if (property == OutputIds::Solo)
        owner.soloed = (bool) node[OutputIds::Solo];
}

bool OutputDevice::sendIfAllowed (float value, bool ownerSoloed)
{
    if (globalMuteIsOn() && !ignoresGlobalMute())
        return false;

    if (muted)
        return false;

    // Mute was tested first, so it wins over solo. With a solo count of 2, an output that is not
    // soloed sends only if ownerSoloed is true.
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
