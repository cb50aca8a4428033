/*
 * Builds the glove's inspector page and routes its live inputs to the panels. The constructor
 * creates the panels, subscribes to inputs by name and only then starts listening. After that,
 * each kind of input reaches its own handler, which matches the name and updates the flex,
 * orientation, drum-hit or button display, while battery notices come separately through the
 * status registration. Actions that need the glove look it up when they are called.
 */
#include "gloves/views/NgimuGlovePropertiesComponent.h"

#include "core/DialogService.h"
#include "core/HelpText.h"
#include "devices/DeviceIds.h"
#include "devices/DirectionNames.h"
#include "diagnostics/views/ConnectionAnalysisComponent.h"
#include "diagnostics/views/NgimuGloveHealthcheckComponent.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveIds.h"
#include "gloves/views/NgimuGlovePanelComponent.h"
#include "ui/DrumHitPanelComponent.h"
#include "ui/Icons.h"
#include "ui/OrientationPanelComponent.h"
#include "ui/ZarvinLookAndFeel.h"

// The position is the index given to setFlexValue(): "Little" is 0 and "Thumb" is 7. Reordering
// the names would send readings to the wrong place on the panel, and the loop in
// movementInputChanged() counts on eight of them.
const char* const NgimuGloveInspectorComponent::flexInputs[8] = {
    "Little", "RingDistal", "RingProximal", "MiddleDistal", "MiddleProximal", "IndexDistal", "IndexProximal", "Thumb"};

namespace
{
// The handlers below compare against these spellings, so a name changed here must change there
// too.
const char* const otherInputs[] = {"Pitch", "Roll",     "Yaw",        "DrumHit",         "WristFlick",
                                   "Slap",  "ButtonUp", "ButtonDown", "CurrentDirection"};
} // namespace

NgimuGloveInspectorComponent::NgimuGloveInspectorComponent (NgimuGlove& glove)
    : GloveInspectorComponent (glove, 51, 52)
    , DeviceInputMessageThreadReceiver (glove)
{
    // The hand is read once, so the panel keeps the side that the node gave when the page was
    // made.
    glovePanel = std::make_shared<NgimuGlovePanelComponent> (glove, (int) deviceNode[NgimuGloveIds::Hand]);
    addPanels (glovePanel, postureClassifierOf (glove));
    statusRegistration = std::make_unique<ScopedStatusListener> (glove, *this);

    addAndMakeVisible (batteryMeter);
    setUpConnectionInfoButton (3);
    connectionInfoButton.setTooltip (HelpText::getText (4));

    healthCheckButton.setIcon (Icons::get (25), 4);
    healthCheckButton.setColour (juce::TextButton::buttonColourId, findColour (ZarvinLookAndFeel::blackTintColourId));
    healthCheckButton.setTooltip (HelpText::getText (43));
    healthCheckButton.onClick = [this] { startHealthCheck(); };
    addAndMakeVisible (healthCheckButton);

    // The names are registered before startListening(), and the panels exist by then, because the
    // handlers write to them.
    for (auto* input : flexInputs)
        listenToInput (input);

    for (auto* input : otherInputs)
        listenToInput (input);

    startListening();
}

void NgimuGloveInspectorComponent::setForwards()
{
    if (auto glove = findGlove<NgimuGlove>())
        glove->setForwards();
}

void NgimuGloveInspectorComponent::resizeHeader (juce::Rectangle<int> area)
{
    area.removeFromLeft (juce::jmin (5, area.getWidth()));
    // With an area of 200 by 24, the gap leaves 195 and the meter is 57 wide (24 * 2.4 = 57.6, cut
    // to a whole number). The buttons are placed from the right edge: 24 for the connection info,
    // a gap of 5, then 24 for the health check.
    batteryMeter.setBounds (area.getX(), area.getY(),
                            juce::jmin (area.getWidth(), (int) ((float) area.getHeight() * 2.4f)), area.getHeight());

    const int buttonY = area.getY() + 1;
    // One pixel is left free above and below; the lower bound keeps a header under 2 pixels high
    // from giving a negative height.
    const int buttonHeight = juce::jmax (area.getHeight() - 2, 0);
    const int infoWidth = juce::jmin (area.getWidth(), area.getHeight());
    connectionInfoButton.setBounds (area.getRight() - infoWidth, buttonY, infoWidth, buttonHeight);
    area.removeFromRight (infoWidth);
    area.removeFromRight (juce::jmin (5, area.getWidth()));
    const int checkWidth = juce::jmin (area.getWidth(), area.getHeight());
    healthCheckButton.setBounds (area.getRight() - checkWidth, buttonY, checkWidth, buttonHeight);
}

void NgimuGloveInspectorComponent::showConnectionInfo()
{
    // The window's content needs the glove's analyser, so nothing opens once the glove is gone.
    if (auto glove = findGlove<NgimuGlove>())
        openConnectionInfo (std::make_unique<ConnectionAnalysisComponent> (glove->getConnectionAnalyser()));
}

void NgimuGloveInspectorComponent::startHealthCheck()
{
    // Decided from the node before the glove is looked up, so the notice appears even when the
    // glove is no longer there. A missing property reads as empty text and lets the check go on.
    if (deviceNode[NgimuGloveIds::CalibrationParameters].toString().isNotEmpty())
    {
        DialogService::showNotice (
            "Glove Health Check",
            "To run a glove health check, you must have an uncalibrated glove. Your glove currently has "
            "calibration applied in this project. To run a health check, open a new project and try again.",
            DialogService::Icon::NoIcon);
        return;
    }

    if (auto glove = findGlove<NgimuGlove>())
        NgimuGloveHealthcheckComponent::showWindow (*glove);
}

void NgimuGloveInspectorComponent::movementInputChanged (const juce::String& inputId, float value)
{
    if (orientationPanel != nullptr)
    {
        if (inputId == "Pitch")
            orientationPanel->setPitch (value);
        else if (inputId == "Roll")
            orientationPanel->setRoll (value);
        else if (inputId == "Yaw")
            orientationPanel->setYaw (value);

        orientationPanel->repaint();
    }

    // The name is turned into its index: "Thumb" sets value 7, while "Pitch" matches none of the
    // eight and sets nothing.
    if (glovePanel != nullptr)
        for (int i = 0; i < 8; ++i)
            if (inputId == flexInputs[i])
                glovePanel->setFlexValue (i, value);
}

void NgimuGloveInspectorComponent::eventInputTriggered (const juce::String& inputId, float)
{
    // The strength is ignored: a hit is shown the same way however hard it was, and events other
    // than the three named below have no effect.
    if (drumHitPanel == nullptr)
        return;

    if (inputId == "DrumHit")
        drumHitPanel->showHit0();
    else if (inputId == "WristFlick")
        drumHitPanel->showHit1();
    else if (inputId == "Slap")
        drumHitPanel->showHit2();
}

void NgimuGloveInspectorComponent::qualifierInputChanged (const juce::String& inputId, int state)
{
    // Any state other than 0 counts as pressed.
    if (inputId == "ButtonDown" && glovePanel != nullptr)
        glovePanel->setButtonState (state != 0);
}

void NgimuGloveInspectorComponent::qualifierSetInputChanged (const juce::String& inputId, int memberIndex)
{
    // An index outside the direction names, such as -1, is dropped, and the panel keeps its last
    // direction.
    if (inputId == "CurrentDirection" && orientationPanel != nullptr &&
        juce::isPositiveAndBelow (memberIndex, (int) directionNames.size()))
        orientationPanel->setDirection (memberIndex);
}

void NgimuGloveInspectorComponent::deviceStatusChanged (int, const juce::Identifier& status, const juce::var& value)
{
    // Percentage and charging state come as separate notices, and each updates its own part of the
    // meter. Other notices are ignored here.
    if (status == DeviceIds::BatteryPercentage)
        batteryMeter.setLevel ((float) value);
    else if (status == DeviceIds::BatteryIsCharging)
        batteryMeter.setCharging ((bool) value);
}
