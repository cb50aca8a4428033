#pragma once

#include <juce_core/juce_core.h>

/** Properties, inputs and the output of the micro:bit's "DEVICE" node. The
    texts are stored in projects and mappings. */
namespace MicrobitIds
{
inline const juce::Identifier deviceType{"MicrobitDevice"};

inline const juce::Identifier ConnectedMicrobitId{"ConnectedMicrobitId"};
/** 1 micro:bit V1, 2 micro:bit V2. */
inline const juce::Identifier MicrobitModel{"MicrobitModel"};
/** The LEDs' colour as eight lower-case hexadecimal ARGB digits. */
inline const juce::Identifier Colour{"Colour"};

inline const juce::Identifier Pitch{"Pitch"}, Roll{"Roll"}, Yaw{"Yaw"};
inline const juce::Identifier ButtonA{"ButtonA"}, ButtonB{"ButtonB"};
inline const juce::Identifier ButtonALongPress{"ButtonALongPress"}, ButtonBLongPress{"ButtonBLongPress"};
inline const juce::Identifier DrumHit{"DrumHit"};
inline const juce::Identifier Down{"Down"}, Forwards{"Forwards"}, Up{"Up"};
inline const juce::Identifier CurrentDirection{"CurrentDirection"};
inline const juce::Identifier Temperature{"Temperature"};

inline const juce::Identifier SetForwards{"SetForwards"};

constexpr int numPinSlots = 19;

/** The board pin of a slot: slots 0..16 are pins 0..16, 17 is pin 19, 18 is pin 20. */
constexpr int pinOfSlot (int slot) noexcept
{
    return slot < 17 ? slot : slot + 2;
}

/** DigitalPin0 ... DigitalPin16, DigitalPin19, DigitalPin20 for slots 0 ... 18. */
inline juce::Identifier pinInput (int slot)
{
    return juce::Identifier ("DigitalPin" + juce::String (pinOfSlot (slot)));
}
} // namespace MicrobitIds
