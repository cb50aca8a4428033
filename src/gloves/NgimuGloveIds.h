/*
 * Shared names for a glove device's type, stored properties and feedback outputs, defined once as
 * inline constants so that code using them compares the same identifiers instead of retyping
 * strings.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Properties and feedback outputs of the NGIMU glove's "DEVICE" node. */
namespace NgimuGloveIds
{
inline const juce::Identifier deviceType{"NgimuGloveDevice"};

// Properties
inline const juce::Identifier Hand{"Hand"};
inline const juce::Identifier PredefinedButtonBehaviour{"PredefinedButtonBehaviour"};
inline const juce::Identifier PostureTrainingSet{"PostureTrainingSet"};
inline const juce::Identifier CalibrationParameters{"CalibrationParameters"};
inline const juce::Identifier ConnectionType{"ConnectionType"};
inline const juce::Identifier SerialNumber{"SerialNumber"};

/** PostureName1 ... PostureName9 for index 0 ... 8. */
inline juce::Identifier postureName (int index)
{
    // The stored names count from one while callers count from zero, so index 0 gives
    // PostureName1. The index is not range-checked: 9 would give PostureName10.
    return juce::Identifier ("PostureName" + juce::String (index + 1));
}

// Feedback outputs
inline const juce::Identifier LEDColour{"LEDColour"};
inline const juce::Identifier LEDColourWithRamp{"LEDColourWithRamp"};
inline const juce::Identifier LEDColourFlash{"LEDColourFlash"};
inline const juce::Identifier LEDColourBlink{"LEDColourBlink"};
inline const juce::Identifier LEDColourGradient{"LEDColourGradient"};
inline const juce::Identifier VibrationMotor{"VibrationMotor"};
inline const juce::Identifier SetForwards{"SetForwards"};
} // namespace NgimuGloveIds
