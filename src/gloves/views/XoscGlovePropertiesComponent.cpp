/*
 * Feeds the x-OSC glove's inspector page from three sources. A timer polls flex values, button,
 * LED colour, data rate and orientation in refresh(); status changes bring failed connection
 * attempts, the hand and the battery level; and movementTriggered receives hits on the glove's
 * receive thread and posts them on. The constructor adds the panels before it joins any of these
 * sources, and the destructor stops the timer and leaves the movement listeners before the members
 * go.
 */
#include "gloves/views/XoscGlovePropertiesComponent.h"

#include "devices/DeviceIds.h"
#include "diagnostics/views/DeviceDataRateComponent.h"
#include "gloves/XoscGloveIds.h"
#include "gloves/views/XoscGlovePanelComponent.h"
#include "ui/DrumHitPanelComponent.h"
#include "ui/Icons.h"
#include "ui/OrientationPanelComponent.h"
#include "ui/ZarvinLookAndFeel.h"

XoscGloveInspectorComponent::XoscGloveInspectorComponent (XoscGlove& glove)
    : GloveInspectorComponent (glove, 21, 22)
{
    // A missing Hand property reads as 0. Later changes of hand arrive as HandChanged.
    glovePanel = std::make_shared<XoscGlovePanelComponent> (glove, (int) deviceNode[XoscGloveIds::Hand]);
    addPanels (glovePanel, postureClassifierOf (glove));
    addAndMakeVisible (batteryMeter);

    // From here on movementTriggered can run on the receive thread, and it reads drumHitPanel, so
    // the panels have to be added first.
    glove.addListener (this);
    // Weak, so the page does not keep the glove alive. The destructor locks it to leave the
    // listener list and skips that step when the glove has already gone.
    movementSource = glove.weak_from_this();
    statusRegistration = std::make_unique<ScopedStatusListener> (glove, *this);

    setUpConnectionInfoButton (5);
    startTimer (100);
}

XoscGloveInspectorComponent::~XoscGloveInspectorComponent()
{
    stopTimer();

    // Taken off the glove's movement listeners before the panels go: the
    // glove's receive thread holds its listener lock while it calls them.
    if (auto device = movementSource.lock())
        static_cast<XoscGlove&> (*device).removeListener (this);
}

void XoscGloveInspectorComponent::setForwards()
{
    if (auto glove = findGlove<XoscGlove>())
        glove->setForwards();
}

void XoscGloveInspectorComponent::resizeHeader (juce::Rectangle<int> area)
{
    area.removeFromLeft (juce::jmin (5, area.getWidth()));
    // For a header 200 wide and 20 high: after the 5 margin the meter gets 48, then come a gap of
    // 5 and an empty square of 20, and the info button takes the last 20 on the right. The jmin
    // calls keep each cut within what is left of a narrow header.
    const int meterWidth = juce::jmin (area.getWidth(), (int) ((float) area.getHeight() * 2.4f));
    batteryMeter.setBounds (area.removeFromLeft (meterWidth));
    area.removeFromLeft (juce::jmin (5, area.getWidth()));
    area.removeFromLeft (juce::jmin (area.getWidth(), area.getHeight()));
    connectionInfoButton.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), area.getHeight())));
}

void XoscGloveInspectorComponent::refresh()
{
    // Looked up at every step; once the glove is gone the panels keep their last values.
    auto glove = findGlove<XoscGlove>();

    if (glove == nullptr)
        return;

    if (glovePanel != nullptr)
    {
        for (int i = 0; i < XoscGlove::numFlexSensors; ++i)
            glovePanel->setFlexValue (i, glove->getFlexValue (i));

        glovePanel->setButtonState (glove->isButtonDown());
        glovePanel->setLedColour (juce::Colour (glove->getLedColour()));
        // A total rate of 114 gives a quality of 1.0 and 57 gives 0.5. Nothing is clamped here, so
        // a higher rate passes a value above 1.0.
        glovePanel->setConnectionQuality (glove->getRateIndicator().getTotalRate() / 114.0f);
    }

    if (orientationPanel != nullptr)
    {
        orientationPanel->setPitch (glove->getPitch());
        orientationPanel->setRoll (glove->getRoll());
        orientationPanel->setYaw (glove->getYaw());
    }
}

void XoscGloveInspectorComponent::showConnectionInfo()
{
    if (auto glove = findGlove<XoscGlove>())
        openConnectionInfo (std::make_unique<DeviceDataRateComponent> (glove->getRateIndicator(), false));
}

void XoscGloveInspectorComponent::movementTriggered (const juce::Identifier& movement)
{
    // The panel outlives this call: the inspector leaves the glove's listeners
    // (under the glove's listener lock) before its panels are released.
    if (drumHitPanel == nullptr)
        return;

    // Posting returns at once and lets the panel react later on the message thread. The numbers 0,
    // 1 and 2 must match what the panel's command handler expects; other movements are dropped.
    if (movement == XoscGloveIds::DrumHit)
        drumHitPanel->postCommandMessage (0);
    else if (movement == XoscGloveIds::WristFlick)
        drumHitPanel->postCommandMessage (1);
    else if (movement == XoscGloveIds::Slap)
        drumHitPanel->postCommandMessage (2);
}

void XoscGloveInspectorComponent::deviceStatusChanged (int, const juce::Identifier& status, const juce::var& value)
{
    if (status == DeviceIds::ConnectionAttemptFailed)
    {
        if (glovePanel != nullptr)
            glovePanel->blinkConnectionButton();
    }
    else if (status == DeviceIds::HandChanged)
    {
        if (glovePanel != nullptr)
            glovePanel->setHand ((int) value);
    }
    else if (status == DeviceIds::BatteryPercentage)
    {
        batteryMeter.setLevel ((float) value);
    }
}
