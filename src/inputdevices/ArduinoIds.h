#pragma once

#include <juce_core/juce_core.h>

/** Property, inputs and outputs of the Arduino's "DEVICE" node. The texts are
    stored in projects and mappings. */
namespace ArduinoIds
{
inline const juce::Identifier deviceType{"ArduinoDevice"};

inline const juce::Identifier SerialPortToUse{"SerialPortToUse"};

constexpr int numDigitalPins = 14;
constexpr int numAnalogPins = 6;

inline juce::Identifier digitalPinInput (int pin)
{
    return juce::Identifier ("DigitalPinInput" + juce::String (pin));
}

inline juce::Identifier analogPinInput (int pin)
{
    return juce::Identifier ("AnalogPinInput" + juce::String (pin));
}

inline juce::Identifier digitalPinOutput (int pin)
{
    return juce::Identifier ("DigitalPinOutput" + juce::String (pin));
}
} // namespace ArduinoIds
