/*
 * Draws the board's tile and keeps it current in three ways. Direction changes arrive as input
 * callbacks, a newly chosen board arrives as a property change on the device's node, and whether
 * readings are coming in is polled every 100 ms. The polled state sets both the connection
 * button's quality and the symbol's colour. The device is looked up whenever it is needed, and the
 * tile copes with not finding it.
 */
#include "inputdevices/views/MicrobitComponent.h"

#include "inputdevices/views/MicrobitOutputViews.h"

#include "devices/views/DeviceIcons.h"
#include "inputdevices/Microbit.h"
#include "inputdevices/MicrobitIds.h"
#include "inputdevices/views/MicrobitPropertiesComponent.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

// The entries are functions rather than finished components, so this can be called before any tile
// or device exists.
DeviceViews MicrobitComponent::getFamilyViews()
{
    DeviceViews views;
    views.makeTile = DeviceViews::tileOf<Microbit, MicrobitComponent>();
    views.icon = DeviceIcons::fixed (Icons::microbit);
    views.makeOutputSummary = MicrobitOutputViews::makeSummary;
    views.giveOutputEditors = MicrobitOutputViews::giveEditors;
    return views;
}

MicrobitComponent::MicrobitComponent (Microbit& device)
    : DeviceComponent (device)
    , DeviceInputMessageThreadReceiver (device)
{
    // Button and device share one state value from here on, so a change on either side shows on
    // the other.
    connectionButton.getConnectionStateValue().referTo (device.getConnectionState());
    addAndMakeVisible (connectionButton);

    // Lets clicks on the label fall through to the tile beneath; the direction label does the
    // same.
    idLabel.setInterceptsMouseClicks (false, false);
    idLabel.setJustificationType (juce::Justification::centred);
    idLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    idLabel.setColour (juce::Label::backgroundColourId, findColour (ZarvinLookAndFeel::blackTintColourId));
    addAndMakeVisible (idLabel);
    // devicePropertyChanged reports later changes only, so the id already stored must be shown
    // here.
    setIdText (getDeviceNode()[MicrobitIds::ConnectedMicrobitId].toString());

    directionLabel.setText ("Direction", juce::dontSendNotification);
    directionLabel.setInterceptsMouseClicks (false, false);
    directionLabel.setJustificationType (juce::Justification::centred);
    directionLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    directionLabel.setColour (juce::Label::backgroundColourId, findColour (ZarvinLookAndFeel::blackTintColourId));
    addAndMakeVisible (directionLabel);

    listenToInput (MicrobitIds::CurrentDirection);
    startListening();
    startTimer (100);
}

MicrobitComponent::~MicrobitComponent()
{
    stopTimer();
}

InspectorComponent* MicrobitComponent::createInspector()
{
    // Without a live device there is nothing to inspect, so the placeholder page is returned
    // instead.
    if (auto device = findLive<Microbit> (getDeviceUniqueId(), getDeviceNode()))
        return new MicrobitInspectorComponent (*device);

    return createPlaceholderInspector();
}

bool MicrobitComponent::isReceiving() const
{
    // A device that can't be found counts as not receiving, which turns the symbol black and the
    // quality to 0.
    const auto device = findLive<Microbit> (getDeviceUniqueId(), getDeviceNode());
    return device != nullptr && device->isReceivingOrientation();
}

void MicrobitComponent::timerCallback()
{
    connectionButton.setConnectionQuality (isReceiving() ? 1.0f : 0.0f);
    repaint();
}

void MicrobitComponent::devicePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Tree comparison asks whether both refer to the same node, so a property of the same name on
    // another node is ignored.
    if (node == getDeviceNode() && property == MicrobitIds::ConnectedMicrobitId)
        setIdText (node[property].toString());
}

void MicrobitComponent::setIdText (const juce::String& id)
{
    idLabel.setText (id.substring (0, 8), juce::dontSendNotification);
    resized();
}

void MicrobitComponent::qualifierSetInputChanged (const juce::String& inputId, int memberIndex)
{
    if (inputId != MicrobitIds::CurrentDirection.toString())
        return;

    // The order follows the input's member index: 0 is "Down", 1 "Forwards", 2 "Up". An index
    // outside that range clears the label.
    static const char* const names[] = {"Down", "Forwards", "Up"};
    directionLabel.setText (juce::isPositiveAndBelow (memberIndex, 3) ? names[memberIndex] : "",
                            juce::dontSendNotification);
}

// Leaves room above and below the symbol and keeps its lower edge fixed when the width limits its
// height. A tile of 150 by 200 gives hh = 170, top = 50, rest = 80 and iw = 100, so the result is
// x = 25, y = 65, 100 by 80. At 150 by 300, rest is 180 but the side stops at 100, giving y = 145.
// At height 100, rest is 0 and the empty rectangle makes paint skip the symbol.
juce::Rectangle<float> MicrobitComponent::getIconArea (int width, int height)
{
    const int hh = juce::jmax (height - 30, 0);
    const int top = juce::jmin (hh, 50);
    const int rest = hh - top - juce::jmin (hh - top, 40);
    const int iw = juce::jmax (juce::jmax (width - 30, 0) - 20, 0);
    const int side = juce::jmin (rest, iw);
    return juce::Rectangle<int> (25, top + 15 + rest - side, iw, side).toFloat();
}

void MicrobitComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));

    const auto area = getIconArea (getWidth(), getHeight());
    auto icon = Icons::get (Icons::microbitTile);

    if (!area.isEmpty() && !icon.isEmpty())
    {
        icon.applyTransform (icon.getTransformToScaleToFit (area, true));
        g.setColour (juce::Colour (isReceiving() ? 0xffffa500 : 0xff000000));
        g.fillPath (icon);
    }
}

void MicrobitComponent::resized()
{
    // The label strip is cut off before the button is placed, so the two don't compete for space.
    // With an odd width of 151, the id gets 75 and the direction the remaining 76. The button is
    // at most 36 by 36, one pixel in from the top right corner.
    auto area = layoutHeader();
    const int strip = juce::jmin (area.getHeight(), 20);
    auto bottom = area.removeFromBottom (strip);
    idLabel.setBounds (bottom.removeFromLeft (area.getWidth() / 2));
    directionLabel.setBounds (bottom);

    const int w = juce::jmax (area.getWidth() - 2, 0);
    const int side = juce::jmin (w, 36);
    connectionButton.setBounds (area.getX() + 1 + (w - side), area.getY() + 1, side,
                                juce::jmin (juce::jmax (area.getHeight() - 2, 0), 36));
}
