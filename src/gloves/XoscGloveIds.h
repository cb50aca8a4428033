/*
 * Holds the names by which an x-OSC glove's node, properties, outputs and movement inputs are told
 * apart. Being inline, each is one object shared by the files that include this header.
 * juce::Identifier pools its text, so two names with the same text compare equal wherever they are
 * declared.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Properties, inputs and feedback outputs of the x-OSC glove's "DEVICE" node. */
namespace XoscGloveIds
{
inline const juce::Identifier deviceType{"OrbekGloveDevice"};

// Properties
inline const juce::Identifier SendPort{"SendPort"};
inline const juce::Identifier ReceivePort{"ReceivePort"};
inline const juce::Identifier IPAddress{"IPAddress"};
inline const juce::Identifier CustomConnectionData{"CustomConnectionData"};
inline const juce::Identifier Hand{"Hand"};
inline const juce::Identifier PredefinedButtonBehaviour{"PredefinedButtonBehaviour"};
inline const juce::Identifier PostureTrainingSet{"PostureTrainingSet"};
inline const juce::Identifier CalibrationParameters{"CalibrationParameters"};

/** PostureName1 ... PostureName9 for index 0 ... 8. */
inline juce::Identifier postureName (int index)
{
    // The index is not checked here: 9 would give PostureName10, a name outside the nine.
    return juce::Identifier ("PostureName" + juce::String (index + 1));
}

// Feedback outputs
inline const juce::Identifier LEDColour{"LEDColour"};
inline const juce::Identifier LEDColourGradient{"LEDColourGradient"};
inline const juce::Identifier VibrationMotor{"VibrationMotor"};
inline const juce::Identifier SetForwards{"SetForwards"};

// Movement inputs named by XoscGlove::Listener
inline const juce::Identifier DrumHit{"DrumHit"};
inline const juce::Identifier WristFlick{"WristFlick"};
inline const juce::Identifier Slap{"Slap"};
} // namespace XoscGloveIds
