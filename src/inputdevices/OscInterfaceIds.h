#pragma once

#include <juce_core/juce_core.h>

/** Node types and properties of the generic OSC device and of the inputs the
    user defines on it. The texts are stored in projects. */
namespace OscInterfaceIds
{
inline const juce::Identifier deviceType{"OscInterfaceDevice"};

// Node types: "OSCINPUTSET" is a child of the device's "DEVICE" node and
// holds one "OSCINPUT" node per input.
inline const juce::Identifier OSCINPUTSET{"OSCINPUTSET"};
inline const juce::Identifier OSCINPUT{"OSCINPUT"};

// "DEVICE" node property
inline const juce::Identifier ReceivePort{"ReceivePort"};

// "OSCINPUT" node properties
inline const juce::Identifier AddressPattern{"AddressPattern"};
inline const juce::Identifier Argument{"Argument"};
inline const juce::Identifier InputType{"InputType"};
inline const juce::Identifier InputName{"InputName"};
inline const juce::Identifier InputSet{"InputSet"};
inline const juce::Identifier InputMinValue{"InputMinValue"};
inline const juce::Identifier InputMaxValue{"InputMaxValue"};
inline const juce::Identifier QualifierSetItemNames{"QualifierSetItemNames"};
inline const juce::Identifier Identifier{"Identifier"};

// Commands: setting either (to anything) copies the latest raw value into the range's end.
inline const juce::Identifier SetInputMinValueToLatestValue{"SetInputMinValueToLatestValue"};
inline const juce::Identifier SetInputMaxValueToLatestValue{"SetInputMaxValueToLatestValue"};
} // namespace OscInterfaceIds
