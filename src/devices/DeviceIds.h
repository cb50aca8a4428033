#pragma once

#include <juce_core/juce_core.h>

/** Properties, notices and status names of the device framework. The node
    types "DEVICEMANGER" and "DEVICE" are in ModelIds. */
namespace DeviceIds
{
// "DEVICE" node properties
inline const juce::Identifier DeviceType{"DeviceType"};
inline const juce::Identifier DeviceUniqueId{"DeviceUniqueId"};
inline const juce::Identifier UserDeviceName{"UserDeviceName"};
inline const juce::Identifier Mute{"Mute"};

// Family properties that "Convert To..." clears
inline const juce::Identifier PostureTrainingSet{"PostureTrainingSet"};
inline const juce::Identifier CalibrationParameters{"CalibrationParameters"};

// "DEVICEFEEDBACKOUTPUT" node: the type of the device it drives
inline const juce::Identifier DeviceIdentifier{"DeviceIdentifier"};

// "DEVICEMANGER" node properties
inline const juce::Identifier CurrentDevice{"CurrentDevice"};

// Notices: property-change messages that are never stored
inline const juce::Identifier DeviceAdded{"DeviceAdded"};
inline const juce::Identifier DeviceInputsUpdated{"DeviceInputsUpdated"};

// Device status notices
inline const juce::Identifier BatteryPercentage{"BatteryPercentage"};
inline const juce::Identifier BatteryMinutesRemaining{"BatteryMinutesRemaining"};
inline const juce::Identifier BatteryIsCharging{"BatteryIsCharging"};
inline const juce::Identifier LEDColour{"LEDColour"};
inline const juce::Identifier ConnectionAttemptFailed{"ConnectionAttemptFailed"};
inline const juce::Identifier HandChanged{"HandChanged"};
} // namespace DeviceIds
