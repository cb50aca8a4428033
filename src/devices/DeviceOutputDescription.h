#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class DeviceOutputComponent;

/** One feedback output a device offers to mapping outputs (LED colour,
    vibration ...), with the editor the device family made for it. */
struct DeviceOutputDescription
{
    int32_t index = 0;
    juce::Identifier outputId;
    juce::String displayName;
    juce::var defaultValue;
    std::shared_ptr<DeviceOutputComponent> component;
};
