#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class DeviceOutputComponent;

/** One feedback output a device offers to mapping outputs (LED colour,
    vibration ...), with the editor the device family made for it. One editor
    serves every mapping output that drives this output. Message thread. */
struct DeviceOutputDescription
{
    /** Shares the editor, replacing any given before. */
    void setComponent (std::shared_ptr<DeviceOutputComponent> editor);
    /** The editor; the views' default one, made once, when the device gave
        none; null without views. */
    std::shared_ptr<DeviceOutputComponent> getComponent();

    int32_t index = 0;
    juce::Identifier outputId;
    juce::String displayName;
    juce::var defaultValue;
    std::shared_ptr<DeviceOutputComponent> component;
};
