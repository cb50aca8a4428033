/*
 * Shows a hand tracker as a tile with a posture label and an icon coloured by tracking state.
 * Input callbacks update the cached hand flag and posture name, and showPosture combines them into
 * the label's text. Painting and the inspector look the device up again instead of keeping a
 * pointer to it.
 */
#include "inputdevices/views/LeapMotionComponent.h"

#include "devices/views/DeviceIcons.h"
#include "inputdevices/LeapMotion.h"
#include "inputdevices/LeapMotionIds.h"
#include "inputdevices/views/LeapMotionPropertiesComponent.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

DeviceViews LeapMotionComponent::getFamilyViews()
{
    DeviceViews views;
    views.makeTile = DeviceViews::tileOf<LeapMotion, LeapMotionComponent>();
    views.icon = DeviceIcons::fixed (Icons::leapMotion);
    return views;
}

LeapMotionComponent::LeapMotionComponent (LeapMotion& device)
    : DeviceComponent (device)
    , DeviceInputMessageThreadReceiver (device)
{
    iconButton.setIcon (Icons::get (Icons::leapMotionTile), 0);
    // Read directly from the device, so the label is right before any callback arrives.
    trackingHand = device.isTrackingHand();
    showPosture();
    postureLabel.setJustificationType (juce::Justification::centred);
    postureLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    postureLabel.setColour (juce::Label::backgroundColourId, findColour (ZarvinLookAndFeel::blackTintColourId));
    postureLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (postureLabel);
    addAndMakeVisible (iconButton);

    listenToInput (LeapMotionIds::IsTrackingHand);
    listenToInput (LeapMotionIds::PostureState);
    startListening();
}

InspectorComponent* LeapMotionComponent::createInspector()
{
    if (auto device = findLive<LeapMotion> (getDeviceUniqueId(), getDeviceNode()))
        return new LeapMotionInspectorComponent (*device);

    return createPlaceholderInspector();
}

bool LeapMotionComponent::isTracking() const
{
    // Asks the live device, not the cached trackingHand; a device that is gone counts as not
    // tracking.
    const auto device = findLive<LeapMotion> (getDeviceUniqueId(), getDeviceNode());
    return device != nullptr && device->isTrackingHand();
}

const juce::String LeapMotionComponent::noHandText{"No Hand Tracked"};

void LeapMotionComponent::showPosture()
{
    // Without a hand there is no posture to name, whatever was recognised last.
    postureLabel.setText (trackingHand ? postureName : noHandText, juce::dontSendNotification);
}

void LeapMotionComponent::qualifierInputChanged (const juce::String& inputId, int state)
{
    // Other inputs may arrive through the same callback and must not alter the hand flag.
    if (inputId != LeapMotionIds::IsTrackingHand.toString())
        return;

    trackingHand = state != 0;
    showPosture();
    repaint();
}

void LeapMotionComponent::qualifierSetInputChanged (const juce::String& inputId, int memberIndex)
{
    if (inputId != LeapMotionIds::PostureState.toString())
        return;

    // -1 means that no posture is recognised. An index out of range, or a device that is gone,
    // keeps the previous name.
    if (memberIndex == -1)
    {
        postureName = "No Posture";
    }
    else if (juce::isPositiveAndBelow (memberIndex, LeapMotion::numPostures))
    {
        // The name shown is the description of the posture's own input, found through its id.
        if (auto device = findLive<LeapMotion> (getDeviceUniqueId(), getDeviceNode()))
            postureName =
                device->getInput (device->getInputIndex (LeapMotionIds::postureInput (memberIndex)))->description;
    }

    showPosture();
    repaint();
}

// Fits the icon below the header and above the label, aligned to the bottom of that space. For 100
// x 300, the free height is 180 and the width 50, so the result is {25, 195, 50, 50}. The clamps
// give an empty area for tiny tiles, which paint skips.
juce::Rectangle<int> LeapMotionComponent::getIconArea (int w, int h)
{
    const int h1 = juce::jmax (0, h - 30);
    const int top = juce::jmin (50, h1);
    const int height = juce::jmax (0, h1 - top - juce::jmin (40, h1 - top));
    const int width = juce::jmax (0, juce::jmax (0, w - 30) - 20);
    const int s = juce::jmin (height, width);
    return {25, 15 + top + height - s, width, s};
}

void LeapMotionComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));

    const auto area = getIconArea (getWidth(), getHeight()).toFloat();
    // This must be a copy, because applyTransform below changes the path in place.
    auto icon = Icons::get (Icons::leapMotionTile);

    if (area.isEmpty() || icon.isEmpty())
        return;

    icon.applyTransform (icon.getTransformToScaleToFit (area, true));
    g.setColour (juce::Colour (isTracking() ? 0xffffa500 : 0xff000000));
    g.fillPath (icon);
}

void LeapMotionComponent::resized()
{
    auto area = layoutHeader();
    // The label takes the bottom 20 px, or whatever height is left when the tile is lower.
    postureLabel.setBounds (area.removeFromBottom (juce::jmin (area.getHeight(), 20)));
}
