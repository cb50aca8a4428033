/*
 * Draws the OSC device's tile and polls the device for incoming messages. A timer compares the
 * current receiving state with the one last painted and asks for a repaint only when they differ.
 * The device is looked up on each poll, and a missing one counts as not receiving.
 */
#include "inputdevices/views/OSCInterfaceComponent.h"

#include "devices/views/DeviceIcons.h"
#include "ui/Icons.h"

#include "inputdevices/OSCInterface.h"
#include "inputdevices/views/OSCInterfacePropertiesComponent.h"
#include "ui/ZarvinLookAndFeel.h"

DeviceViews OSCInterfaceComponent::getFamilyViews()
{
    DeviceViews views;
    views.makeTile = DeviceViews::tileOf<OSCInterface, OSCInterfaceComponent>();
    views.icon = DeviceIcons::fixed (Icons::oscDevice);
    return views;
}

OSCInterfaceComponent::OSCInterfaceComponent (OSCInterface& device)
    : DeviceComponent (device)
{
    startTimer (repaintIntervalMs);
}

OSCInterfaceComponent::~OSCInterfaceComponent()
{
    stopTimer();
}

InspectorComponent* OSCInterfaceComponent::createInspector()
{
    // Once the device is gone there is nothing to inspect, so a placeholder page is returned
    // instead.
    if (auto device = findLive<OSCInterface> (getDeviceUniqueId(), getDeviceNode()))
        return new OSCInterfaceInspectorComponent (*device);

    return createPlaceholderInspector();
}

bool OSCInterfaceComponent::showsReceiving() const
{
    auto device = findLive<OSCInterface> (getDeviceUniqueId(), getDeviceNode());
    return device != nullptr && device->isReceiving();
}

// The square side is limited by the free height and the width. A 110 x 200 tile has 80 px of width
// and 100 px of height free, from 55 to 155, which gives {15, 75, 80, 80}. Tiles too small for an
// icon yield an empty area.
juce::Rectangle<int> OSCInterfaceComponent::iconArea (int width, int height)
{
    const int boxWidth = juce::jmax (0, width - 30);
    const int top = 50 + 5;
    const int bottom = height - 40 - 5;
    const int freeHeight = juce::jmax (0, bottom - top);
    const int side = juce::jmin (freeHeight, boxWidth);
    return {15, top + freeHeight - side, boxWidth, side};
}

void OSCInterfaceComponent::timerCallback()
{
    if (showsReceiving() != paintedReceiving)
        repaint();
}

void OSCInterfaceComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
    // Recorded before the early return below, so the timer does not keep asking for repaints on a
    // tile too small to show the icon.
    paintedReceiving = showsReceiving();

    const auto area = iconArea (getWidth(), getHeight()).toFloat();
    auto icon = Icons::get (Icons::oscDevice);
    if (area.isEmpty() || icon.isEmpty())
        return;

    icon.applyTransform (icon.getTransformToScaleToFit (area, true, juce::Justification::centred));
    g.setColour (juce::Colour (paintedReceiving ? 0xffffa500 : 0xff000000));
    g.fillPath (icon);
}
