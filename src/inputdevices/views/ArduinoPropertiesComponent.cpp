/*
 * Builds an inspector page with a header bound to the device's node and a separate panel for the
 * pins. A timer drives refresh, which looks the device up anew and passes each pin's state to the
 * panel's indicators. The panel creates the indicators in pin order and places them in a grid.
 */
#include "inputdevices/views/ArduinoPropertiesComponent.h"

#include "devices/DeviceIds.h"
#include "devices/views/DeviceComponent.h"
#include "inputdevices/Arduino.h"
#include "ui/Icons.h"

ArduinoInspectorComponent::ArduinoInspectorComponent (Arduino& device)
    : deviceUniqueId (device.getDeviceUniqueId())
    , deviceNode (device.getTree())
    , serialPortBox (device.getTree().getPropertyAsValue (ArduinoIds::SerialPortToUse, nullptr))
{
    nameValue = deviceNode.getPropertyAsValue (DeviceIds::UserDeviceName, nullptr);
    setNameValue (nameValue, "Device Name");
    setIcon (Icons::get (iconIndex));
    muteValue = deviceNode.getPropertyAsValue (DeviceIds::Mute, nullptr);
    showMuteButton (muteValue);
    addAndMakeVisible (serialPortBox);
    // refresh goes through pinsPanel, so the panel must exist before the timer starts.
    pinsPanel = addPanel<DigitalPinsPanel>();
    startTimer (100);
}

ArduinoInspectorComponent::~ArduinoInspectorComponent()
{
    stopTimer();
}

int ArduinoInspectorComponent::refresh()
{
    const auto device = DeviceComponent::findLive<Arduino> (deviceUniqueId, deviceNode);
    int changed = 0;

    // setOn reports only real changes, so an unchanged board gives 0; without a device all pins
    // read as off.
    for (int pin = 0; pin < pinsPanel->getNumIndicators(); ++pin)
        if (pinsPanel->getIndicator (pin).setOn (device != nullptr && device->getDigitalPinState (pin) != 0))
            ++changed;

    return changed;
}

void ArduinoInspectorComponent::resizeHeader (juce::Rectangle<int> area)
{
    serialPortBox.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 250)).reduced (0, 1));
}

//==============================================================================
DigitalPinsPanel::DigitalPinsPanel()
    : InspectorPanelComponent ("Digital Pins")
{
    for (int pin = 0; pin < ArduinoIds::numDigitalPins; ++pin)
        addAndMakeVisible (indicators.add (new DigitalPinIndicatorComponent()));
}

void DigitalPinsPanel::resizeContent (juce::Rectangle<int> contentArea)
{
    // Two bands of seven square cells, the second 10 px below the first.
    auto body = contentArea.reduced (juce::jmin (10, contentArea.getWidth() / 2), 0);

    // The row count follows the number of indicators, and the inner test ends a last row that is
    // not full.
    for (int row = 0; row * pinsPerRow < indicators.size(); ++row)
    {
        auto band = body.removeFromTop (juce::jmin (body.getHeight(), cellSide));

        // A cell is as wide as its band is high, so cells stay square when a low panel shortens
        // the band.
        for (int column = 0; column < pinsPerRow && row * pinsPerRow + column < indicators.size(); ++column)
            indicators[row * pinsPerRow + column]->setBounds (
                band.removeFromLeft (juce::jmin (band.getWidth(), band.getHeight())));

        body.removeFromTop (juce::jmin (body.getHeight(), 10));
    }
}
