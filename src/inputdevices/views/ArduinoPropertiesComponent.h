#pragma once

#include "devices/views/SerialPortComboBox.h"
#include "inputdevices/views/DigitalPinIndicatorComponent.h"
#include "ui/PropertiesComponent.h"

class Arduino;

/** The "Digital Pins" panel: an indicator per digital pin, in two rows of seven. */
class DigitalPinsPanel : public InspectorPanelComponent
{
public:
    static constexpr int pinsPerRow = 7;
    static constexpr int cellSide = 50;

    DigitalPinsPanel();

    DigitalPinIndicatorComponent& getIndicator (int pin) noexcept { return *indicators[pin]; }
    int getNumIndicators() const noexcept { return indicators.size(); }

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> contentArea) override;
    int getPanelWidth() override { return pinsPerRow * cellSide + 20; }

private:
    juce::OwnedArray<DigitalPinIndicatorComponent> indicators;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DigitalPinsPanel)
};

/** The Arduino's inspector page: name, mute and the serial port in the
    header, and the digital pins panel below it, refreshed every 100 ms.
    Message thread only. */
class ArduinoInspectorComponent : public InspectorComponent, private juce::Timer
{
public:
    static constexpr int pinsPerRow = DigitalPinsPanel::pinsPerRow;
    /** The board's icon in the header, also drawn on the tile. */
    static constexpr int iconIndex = 32;

    explicit ArduinoInspectorComponent (Arduino& device);
    ~ArduinoInspectorComponent() override;

    void resizeHeader (juce::Rectangle<int> area) override;

    /** One step of the 100 ms timer: how many indicators changed. */
    int refresh();

    SerialPortComboBox& getSerialPortBox() noexcept { return serialPortBox; }
    DigitalPinIndicatorComponent& getIndicator (int pin) noexcept { return pinsPanel->getIndicator (pin); }

private:
    void timerCallback() override { refresh(); }

    const int deviceUniqueId;
    juce::ValueTree deviceNode;
    juce::Value nameValue, muteValue;
    SerialPortComboBox serialPortBox;
    std::shared_ptr<DigitalPinsPanel> pinsPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArduinoInspectorComponent)
};
