/*
 * Presents an Arduino board as a device with pin inputs, pin outputs and a stored serial port
 * name. The constructor declares these, then takes over the given tree and starts the thread.
 * After that, rebuildFromTree and valueTreePropertyChanged copy the port name from the tree into
 * serialPortToUse. The pin states are held apart from the tree in atomics, which is why they can
 * be read and set from other threads.
 */
#include "inputdevices/Arduino.h"
#include "devices/DeviceFamily.h"

#include "core/InputType.h"
#include "devices/DeviceManager.h"
#include "inputdevices/OSCInterface.h"

Arduino::Arduino (const juce::ValueTree& state)
    : Device (ArduinoIds::deviceType, "Arduino")
    , juce::Thread ("Arduino")
{
    for (auto& pin : digitalPinStates)
        pin = 0;

    addProperty (ArduinoIds::SerialPortToUse, juce::String());

    const int digital = addInputSet ("Digital Pins");
    for (int pin = 0; pin < ArduinoIds::numDigitalPins; ++pin)
        addInput (ArduinoIds::digitalPinInput (pin), "Digital Pin " + juce::String (pin), toInt (InputType::qualifier),
                  digital);

    const int analog = addInputSet ("Analog Pins");
    for (int pin = 0; pin < ArduinoIds::numAnalogPins; ++pin)
        addInput (ArduinoIds::analogPinInput (pin), "Analog Pin " + juce::String (pin), toInt (InputType::movement),
                  analog);

    for (int pin = 0; pin < ArduinoIds::numDigitalPins; ++pin)
        addOutput (ArduinoIds::digitalPinOutput (pin), "Digital Pin " + juce::String (pin), 0);

    setTree (state);
    startThread();
}

Arduino::~Arduino()
{
    // Waits up to 500 ms, because a juce::Thread must have ended before its object is destroyed.
    stopThread (500);
}

const DeviceFamily& Arduino::getFamily()
{
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid.
    static const DeviceFamily description = []
    {
        DeviceFamily family;
        family.type = ArduinoIds::deviceType;
        family.listName = "Arduino";
        family.make = DeviceFamily::factoryOf<Arduino>();
        family.kinds = {DeviceFamily::Kind{9}};
        return family;
    }();
    return description;
}

void Arduino::registerDeviceType()
{
    DeviceFamilies::registerFactory (getFamily());
}

int Arduino::getDigitalPinState (int pin) const noexcept
{
    // A pin outside 0..13, such as -1 or 14, gives 0, which a caller cannot tell from a real state
    // of 0.
    return pin >= 0 && pin < ArduinoIds::numDigitalPins ? digitalPinStates[(size_t) pin].load() : 0;
}

void Arduino::setDigitalPinState (int pin, int state) noexcept
{
    // Only stores the number; no input is triggered from here.
    if (juce::isPositiveAndBelow (pin, ArduinoIds::numDigitalPins))
        digitalPinStates[(size_t) pin] = state;
}

void Arduino::rebuildFromTree()
{
    serialPortToUse = getProperty (ArduinoIds::SerialPortToUse).toString();
}

void Arduino::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // ValueTree listeners also hear changes in child trees, so the tree is compared as well as the
    // property name.
    if (tree == getTree() && property == ArduinoIds::SerialPortToUse)
        serialPortToUse = getProperty (property).toString();
}
