#pragma once

#include "devices/Device.h"

#include <utility>
#include <vector>

namespace zarvin::test
{

/** Every value a device pushed, in order, by input identifier: listens to all
    of the device's inputs and takes what dispatchQueuedInputValues hands on. */
struct PushedValues : DeviceInput::Listener
{
    void listenTo (Device& device)
    {
        for (int i = 0; i < device.getNumInputs(); ++i)
            device.addInputListener (i, this);
    }

    /** Forgets what was taken, then takes what the device queued since. */
    void takeFrom (Device& device)
    {
        pushed.clear();
        device.dispatchQueuedInputValues();
    }

    void deviceInputReceived (int, const juce::String& identifier, const DeviceInputValue& value) override
    {
        pushed.push_back ({identifier, value.value});
    }
    void deviceInputRemoved (int) override {}
    void deviceInputsChanged() override {}

    std::vector<float> of (const juce::String& identifier) const
    {
        std::vector<float> values;
        for (const auto& [name, value] : pushed)
            if (name == identifier)
                values.push_back (value);
        return values;
    }

    std::vector<juce::String> names() const
    {
        std::vector<juce::String> list;
        for (const auto& entry : pushed)
            list.push_back (entry.first);
        return list;
    }

    std::vector<std::pair<juce::String, float>> pushed;
};

} // namespace zarvin::test
