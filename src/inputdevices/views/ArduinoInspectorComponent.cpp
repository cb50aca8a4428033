/*
 * Lays out an inspector page whose header edits the device's node and whose indicators poll the
 * pins. The name, mute and port controls work on values bound to node properties, while a timer
 * calls refresh to copy pin states into the indicators. The device is looked up on each refresh,
 * so the page can outlive it.
 */
#include "inputdevices/views/ArduinoInspectorComponent.h"

#include "core/Icons.h"
#include "devices/DeviceIds.h"
#include "devices/views/DeviceComponent.h"
#include "inputdevices/Arduino.h"

ArduinoInspectorComponent::ArduinoInspectorComponent (Arduino& device)
    : deviceUniqueId (device.getDeviceUniqueId())
    , deviceNode (device.getTree())
    , serialPortBox (device.getTree().getPropertyAsValue (ArduinoIds::SerialPortToUse, nullptr))
{
    // Passing no undo manager means that edits made through these values are not undoable.
    nameValue = deviceNode.getPropertyAsValue (DeviceIds::UserDeviceName, nullptr);
    setNameValue (nameValue, "Device Name");
    setIcon (Icons::get (Icons::leapMotion));
    muteValue = deviceNode.getPropertyAsValue (DeviceIds::Mute, nullptr);
    showMuteButton (muteValue);
    addAndMakeVisible (serialPortBox);

    // Indicators are added in pin order, so an indicator's index is its pin number.
    for (int pin = 0; pin < ArduinoIds::numDigitalPins; ++pin)
        addAndMakeVisible (indicators.add (new DigitalPinIndicatorComponent()));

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

    // A device that is no longer found turns every indicator off, and those that were on count as
    // changed.
    for (int pin = 0; pin < indicators.size(); ++pin)
        if (indicators[pin]->setOn (device != nullptr && device->getDigitalPinState (pin) != 0))
            ++changed;

    return changed;
}

void ArduinoInspectorComponent::resizeHeader (juce::Rectangle<int> area)
{
    serialPortBox.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 250)).reduced (0, 1));
}

void ArduinoInspectorComponent::resized()
{
    InspectorComponent::resized();

    // The pins sit below the header row: two bands of seven square cells.
    auto body = getLocalBounds().withTrimmedTop (margin + headerHeight).reduced (margin, 0);
    body.removeFromTop (juce::jmin (body.getHeight(), 20));

    for (int row = 0; row < 2; ++row)
    {
        auto band = body.removeFromTop (juce::jmin (body.getHeight(), 50));

        // Row 1, column 0 is pin 7. The grid needs at least 14 indicators, since each index is
        // dereferenced unchecked.
        for (int column = 0; column < pinsPerRow; ++column)
            indicators[row * pinsPerRow + column]->setBounds (
                band.removeFromLeft (juce::jmin (band.getWidth(), band.getHeight())));

        body.removeFromTop (juce::jmin (body.getHeight(), 10));
    }
}
