#pragma once

#include "devices/Device.h"
#include "inputdevices/ArduinoIds.h"

#include <array>
#include <atomic>

struct DeviceFamily;

/** An Arduino board ("ArduinoDevice"): fourteen digital and six analog pin
    inputs, fourteen digital pin outputs and the name of a chosen serial port.
    No link to the board is part of this program: no port is opened, nothing
    is read or sent, so the inputs keep their initial values. Projects keep
    the device and its settings.

    Threads: message thread. The "Arduino" thread started by the constructor
    ends at once. */
class Arduino : public Device, private juce::Thread
{
public:
    explicit Arduino (const juce::ValueTree& state);
    ~Arduino() override;

    /** Adds the device to the device factory under "ArduinoDevice". Start-up, message thread. */
    /** The family's description, which DeviceFamilies::all() lists. */
    static const DeviceFamily& getFamily();
    static void registerDeviceType();

    /** The state of digital pin 0..13 as last read from the board (0 without a board). Any thread. */
    int getDigitalPinState (int pin) const noexcept;
    /** Records a digital pin's state as a reader of the board would; pins outside 0..13 are ignored. Any thread. */
    void setDigitalPinState (int pin, int state) noexcept;
    juce::String getSerialPortToUse() const { return serialPortToUse; }

    //==============================================================================
    /** Nothing reaches the board. */
    void sendOutput (const juce::Identifier&, juce::var, float) override {}
    void connect() override {}

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

protected:
    void rebuildFromTree() override;

private:
    void run() override {}

    std::array<std::atomic<int32_t>, ArduinoIds::numDigitalPins> digitalPinStates{};
    juce::String serialPortToUse;

    JUCE_DECLARE_NON_COPYABLE (Arduino)
};
