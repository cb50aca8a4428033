/*
 * Keeps copies of one input node's properties so that the on-state can be asked without reading
 * the tree. Binding fills the copies from the node; resolve() then turns the stored name into an
 * index on the running device. For a device with configurable inputs it also takes over the kind
 * found there and sends it back to the node.
 */
#include "model/InputIdentifier.h"
#include "devices/ThreadJobs.h"

#include "core/ModelIds.h"
#include "devices/Device.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"

#include <juce_events/juce_events.h>

InputIdentifier::InputIdentifier (const juce::ValueTree& node)
    : PropertyOwner (ModelIds::INPUTIDENTIFIER)
{
    addProperty (DeviceIds::DeviceUniqueId, 0);
    addProperty (DeviceIds::DeviceType, "Unknown");
    addProperty (ModelIds::InputId, "Unknown");
    addProperty (ModelIds::InputType, toInt (InputType::movement));
    addProperty (ModelIds::Inverted, false);
    setTree (node);
}

InputIdentifier::~InputIdentifier() = default;

juce::ValueTree InputIdentifier::createTree (int deviceUniqueId, const juce::String& deviceType,
                                             const juce::String& inputId, int inputType)
{
    juce::ValueTree node (ModelIds::INPUTIDENTIFIER);
    node.setProperty (DeviceIds::DeviceUniqueId, deviceUniqueId, nullptr);
    node.setProperty (DeviceIds::DeviceType, deviceType, nullptr);
    node.setProperty (ModelIds::InputId, inputId, nullptr);
    node.setProperty (ModelIds::InputType, inputType, nullptr);
    return node;
}

bool InputIdentifier::isOn() const noexcept
{
    // Inversion counts for a qualifier alone: with on false and Inverted true it reads as on,
    // while other kinds ignore the flag.
    if (getInputType() == toInt (InputType::qualifier) && isInverted())
        return !on;

    return on;
}

bool InputIdentifier::isOnAt (double nowMs) const noexcept
{
    // The end is exclusive: with a window end of 1050, a hit reads as on at 1049.9 and as off at
    // 1050, even while the flag is still set.
    if (getInputType() == toInt (InputType::event))
        return on && nowMs < eventWindowEndMs;

    return isOn();
}

void InputIdentifier::rebuildFromTree()
{
    // No on-state or window of an earlier binding carries over. The index does, until resolve()
    // runs again.
    on = false;
    eventWindowEndMs = 0.0;
    const auto& node = getTree();
    inputType = (int) node.getProperty (ModelIds::InputType, toInt (InputType::movement));
    const auto name = node.getProperty (ModelIds::InputId, "Unknown").toString();
    // juce::Identifier must not be built from an empty string, so an empty name becomes the null
    // identifier.
    inputName = name.isEmpty() ? juce::Identifier() : juce::Identifier (name);
    deviceUniqueId = (int) node.getProperty (DeviceIds::DeviceUniqueId, 0);
    inverted = (bool) node.getProperty (ModelIds::Inverted, false);
}

void InputIdentifier::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node == getTree() && property == ModelIds::Inverted)
        inverted = (bool) node.getProperty (ModelIds::Inverted, false);
}

int InputIdentifier::resolve()
{
    auto device = DeviceManager::getInstance()->getDevice (getDeviceUniqueId());

    if (device == nullptr)
    {
        inputIndex = -1;
        return -1;
    }

    const int index = device->getInputIndex (inputName);
    inputIndex = index;

    if (device->hasConfigurableInputs())
    {
        if (auto* input = device->getInput (index))
        {
            const int kind = input->type;
            // The copy changes at once for this thread; the node follows later, through a weak
            // pointer because the object may be gone by then.
            inputType = kind;

            ThreadJobs::postToMessageThread (
                [weak = weak_from_this(), kind]
                {
                    if (auto self = weak.lock())
                        self->setProperty (ModelIds::InputType, kind);
                });
        }
    }

    return index;
}
