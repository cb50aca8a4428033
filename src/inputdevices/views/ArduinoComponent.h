#pragma once

#include "devices/views/DeviceComponent.h"

class Arduino;

/** The Arduino's tile: the device's name and mute button on a plain tile. Message thread only. */
class ArduinoComponent : public DeviceComponent
{
public:
    explicit ArduinoComponent (Arduino& device);

    InspectorComponent* createInspector() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArduinoComponent)
};
