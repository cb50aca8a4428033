#pragma once

#include "devices/views/SerialPortComboBox.h"
#include "inputdevices/views/DigitalPinIndicatorComponent.h"
#include "ui/InspectorComponent.h"

class Arduino;

/** The Arduino's inspector page: name, mute and the serial port in the
    header, and an indicator per digital pin in two rows of seven below it,
    refreshed every 100 ms. Message thread only. */
class ArduinoInspectorComponent : public InspectorComponent, private juce::Timer
{
public:
    static constexpr int pinsPerRow = 7;

    explicit ArduinoInspectorComponent (Arduino& device);
    ~ArduinoInspectorComponent() override;

    void resizeHeader (juce::Rectangle<int> area) override;
    void resized() override;

    /** One step of the 100 ms timer: how many indicators changed. */
    int refresh();

    SerialPortComboBox& getSerialPortBox() noexcept { return serialPortBox; }
    DigitalPinIndicatorComponent& getIndicator (int pin) noexcept { return *indicators[pin]; }

private:
    void timerCallback() override { refresh(); }

    const int deviceUniqueId;
    juce::ValueTree deviceNode;
    juce::Value nameValue, muteValue;
    SerialPortComboBox serialPortBox;
    juce::OwnedArray<DigitalPinIndicatorComponent> indicators;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArduinoInspectorComponent)
};
