/*
 * Draws the phone's tile and keeps it in step with the device by two routes. The connection state
 * and the phone's name are linked Values, which update their components on change; the stream rate
 * is polled by a timer through refresh(). The device is looked up for each use, so the tile copes
 * with its absence.
 */
#include "inputdevices/views/PhoneComponent.h"

#include "inputdevices/views/PhoneOutputViews.h"

#include "devices/views/DeviceIcons.h"
#include "inputdevices/PhoneController.h"
#include "inputdevices/PhoneIds.h"
#include "inputdevices/views/PhonePropertiesComponent.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

DeviceViews PhoneComponent::getFamilyViews()
{
    DeviceViews views;
    views.makeTile = DeviceViews::tileOf<PhoneController, PhoneComponent>();
    views.icon = DeviceIcons::fixed (Icons::phone);
    views.makeOutputSummary = PhoneOutputViews::makeSummary;
    views.giveOutputEditors = PhoneOutputViews::giveEditors;
    return views;
}

PhoneComponent::PhoneComponent (PhoneController& phone)
    : DeviceComponent (phone)
{
    // Shares the device's own Value, so the button follows the state without polling.
    connectionButton.getConnectionStateValue().referTo (phone.getConnectionState());
    connectionButton.addListener (this);
    addAndMakeVisible (connectionButton);

    phoneNameLabel.setJustificationType (juce::Justification::centred);
    phoneNameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    phoneNameLabel.setColour (juce::Label::backgroundColourId, findColour (ZarvinLookAndFeel::blackTintColourId));
    // A handle to the same node, not a copy of its data; the Value taken from it stays linked
    // after this local is gone.
    juce::ValueTree node (getDeviceNode());
    phoneNameLabel.getTextValue().referTo (node.getPropertyAsValue (PhoneIds::ConnectedPhoneName, nullptr));
    addAndMakeVisible (phoneNameLabel);

    startTimer (timerIntervalMs);
}

PhoneComponent::~PhoneComponent()
{
    stopTimer();
    connectionButton.removeListener (this);
    // Unlinks the button from the device's state, which is shared with the device and not owned by
    // the tile.
    connectionButton.getConnectionStateValue().referTo (juce::Value());
}

std::shared_ptr<PhoneController> PhoneComponent::getPhone() const
{
    // Null both when there is no device and when it is of another class, so callers check the
    // result.
    return std::dynamic_pointer_cast<PhoneController> (getDevice());
}

// When the phone cannot be found, the last quality shown stays.
void PhoneComponent::refresh()
{
    // A streaming phone shows full quality, a silent one none.
    if (auto phone = getPhone())
        connectionButton.setConnectionQuality (phone->getRateIndicator().getTotalRate());
}

InspectorComponent* PhoneComponent::createInspector()
{
    if (auto phone = getPhone())
        return new PhoneInspectorComponent (*phone);

    return createPlaceholderInspector();
}

juce::Rectangle<float> PhoneComponent::getIconArea() const
{
    // For a 150 by 150 tile: available 124, height 144, and less 50 on top and 40 below leaves
    // middle and side at 54. The result is 104 by 34 at (18, 58). On small tiles the size falls to
    // zero or below.
    const int available = juce::jmax (getWidth() - 26, 0);
    const int height = juce::jmax (getHeight() - 6, 0);
    const int top = juce::jmin (height, 50);
    const int middle = juce::jmax (0, height - top - juce::jmin (height - top, 40));
    const int side = juce::jmin (middle, available);
    return juce::Rectangle<int> (18, top + 8 + (middle - side), available - 20, side - 20).toFloat();
}

void PhoneComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));

    auto icon = Icons::get (Icons::phone);
    const auto area = getIconArea();

    // Skips an empty path and the empty or negative area of a small tile, for which no scale can
    // be worked out.
    if (!icon.isEmpty() && area.getWidth() > 0.0f && area.getHeight() > 0.0f)
    {
        g.setColour (juce::Colours::black);
        g.fillPath (icon, icon.getTransformToScaleToFit (area, true));
    }
}

void PhoneComponent::resized()
{
    auto content = layoutHeader();
    // The name takes its strip first, so the button is sized from what remains.
    phoneNameLabel.setBounds (content.removeFromBottom (juce::jmin (20, content.getHeight())));

    // The button starts one pixel down, hence the height less 1; the 0 keeps the side from going
    // negative.
    const int side = juce::jmin (36, content.getWidth(), juce::jmax (content.getHeight() - 1, 0));
    connectionButton.setBounds (content.getRight() - side, content.getY() + 1, side, side);
}
