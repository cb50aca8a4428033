/*
 * Ties the shared glove panel to one NGIMU glove. The panel keeps the glove's id and node instead
 * of the glove, so LED, vibration and calibration requests look it up each time and do nothing
 * once it has gone. The button behaviour is read from and written to the node directly and needs
 * no live glove. Colour travels in a loop: ledColourChosen() sends it to the glove, and the panel
 * shows a colour when an LEDColour notice arrives.
 */
#include "gloves/views/NgimuGlovePanelComponent.h"

#include "devices/DeviceIds.h"
#include "devices/views/DeviceComponent.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveIds.h"

namespace
{
using Column = GlovePanelComponent::Column;

constexpr int hapticTestPattern = 14;

// The initialiser is positional, so values must stay in the field order of Layout. Each hand has
// eight triples. The third values have opposite signs on the two hands, as in -25 and 25, but the
// hands aren't exact mirrors: the last pair is 32 and -30. Adjust each hand by itself.
const GlovePanelComponent::Layout ngimuLayout{// Left hand
                                              {{{{0.05f, 0.45f, -25.0f},
                                                 {0.16f, 0.22f, -15.0f},
                                                 {0.21f, 0.5f, -15.0f},
                                                 {0.31f, 0.14f, -5.0f},
                                                 {0.33f, 0.44f, -5.0f},
                                                 {0.46f, 0.16f, -2.0f},
                                                 {0.465f, 0.42f, -2.0f},
                                                 {0.73f, 0.72f, 32.0f}}},
                                               0.52f,
                                               {Column::calibrate, Column::indicator, Column::vibration},
                                               49},
                                              // Right hand
                                              {{{{0.795f, 0.45f, 25.0f},
                                                 {0.685f, 0.22f, 15.0f},
                                                 {0.635f, 0.5f, 15.0f},
                                                 {0.535f, 0.14f, 5.0f},
                                                 {0.515f, 0.44f, 5.0f},
                                                 {0.385f, 0.16f, 2.0f},
                                                 {0.38f, 0.42f, 2.0f},
                                                 {0.105f, 0.72f, -30.0f}}},
                                               0.3f,
                                               {Column::calibrate, Column::indicator, Column::vibration},
                                               50},
                                              0.48f,
                                              50.0f / 163.0f,
                                              false,
                                              4,
                                              35};
} // namespace

const GlovePanelComponent::Layout& NgimuGlovePanelComponent::getNgimuLayout()
{
    // Refers to a constant with static lifetime, so callers may keep the reference.
    return ngimuLayout;
}

// statusRegistration is declared last in the class, so the id and the node are already set when
// the panel registers for notices, and it is the first of the three to be destroyed.
NgimuGlovePanelComponent::NgimuGlovePanelComponent (NgimuGlove& glove, int hand)
    : GlovePanelComponent (ngimuLayout, hand)
    , deviceUniqueId (glove.getDeviceUniqueId())
    , deviceNode (glove.getTree())
    , statusRegistration (glove, *this)
{
    // Takes the glove's present colour, so the panel is right before any LEDColour notice comes.
    setLedColour (juce::Colour (glove.getLedColour()));
}

std::shared_ptr<NgimuGlove> NgimuGlovePanelComponent::getGlove() const
{
    // Both the id and the node are given for the lookup. The result is used for one action and not
    // stored, so the panel doesn't keep a removed glove alive.
    return DeviceComponent::findLive<NgimuGlove> (deviceUniqueId, deviceNode);
}

void NgimuGlovePanelComponent::ledColourChosen (juce::Colour colour)
{
    // Only sends the colour; this override doesn't touch what the panel shows.
    if (auto glove = getGlove())
        glove->setLedColour (colour);
}

void NgimuGlovePanelComponent::vibrate()
{
    if (auto glove = getGlove())
        glove->sendHaptic (hapticTestPattern);
}

void NgimuGlovePanelComponent::calibrate()
{
    if (auto glove = getGlove())
        glove->runFlexCalibration();
}

int NgimuGlovePanelComponent::getButtonBehaviour()
{
    // A node without the property gives 0.
    return (int) deviceNode[NgimuGloveIds::PredefinedButtonBehaviour];
}

void NgimuGlovePanelComponent::setButtonBehaviour (int behaviour)
{
    // ValueTree copies share their data, so this writes to the glove's own tree. The null undo
    // manager keeps the change out of any undo history.
    deviceNode.setProperty (NgimuGloveIds::PredefinedButtonBehaviour, behaviour, nullptr);
}

void NgimuGlovePanelComponent::deviceStatusChanged (int, const juce::Identifier& status, const juce::var& value)
{
    // The notice must carry the colour as hexadecimal ARGB text: "ffff69b4" becomes 0xffff69b4,
    // with alpha ff, red ff, green 69 and blue b4. A plain integer would first turn into decimal
    // digits and then be misread as hexadecimal. The cast keeps the low 32 bits.
    if (status == DeviceIds::LEDColour)
        setLedColour (juce::Colour ((juce::uint32) value.toString().getHexValue64()));
}
