/*
 * Builds the Arduino's tile and the bundle of views for its device family. The tile holds no
 * pointer of its own to the device: createInspector looks it up again by id and node. resized
 * computes the icon's area, which paint then fills.
 */
#include "inputdevices/views/ArduinoComponent.h"

#include "devices/views/DeviceIcons.h"
#include "inputdevices/Arduino.h"
#include "inputdevices/views/ArduinoPropertiesComponent.h"
#include "inputdevices/views/DigitalPinOutputComponent.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

DeviceViews ArduinoComponent::getFamilyViews()
{
    DeviceViews views;
    views.makeTile = DeviceViews::tileOf<Arduino, ArduinoComponent>();
    // The Arduino device shows the OSC device's icon.
    views.icon = DeviceIcons::fixed (Icons::oscDevice);
    // Tries the id against each digital pin's output id; an output that matches none gets no
    // summary.
    views.makeOutputSummary = [] (Device&, const juce::Identifier& outputId,
                                  const juce::ValueTree& outputNode) -> juce::Component*
    {
        for (int pin = 0; pin < ArduinoIds::numDigitalPins; ++pin)
            if (outputId == ArduinoIds::digitalPinOutput (pin))
                return new DigitalPinOutputComponent (outputNode);

        return nullptr;
    };
    return views;
}

ArduinoComponent::ArduinoComponent (Arduino& device)
    : DeviceComponent (device)
{
}

InspectorComponent* ArduinoComponent::createInspector()
{
    // The device may be gone by the time the inspector is asked for, and then a placeholder page
    // takes its place.
    if (auto device = findLive<Arduino> (getDeviceUniqueId(), getDeviceNode()))
        return new ArduinoInspectorComponent (*device);

    return createPlaceholderInspector();
}

void ArduinoComponent::paint (juce::Graphics& g)
{
    // The tile of every other device: the panel's grey with the device's icon in black.
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
    const auto& icon = Icons::get (ArduinoInspectorComponent::iconIndex);

    if (!icon.isEmpty() && !iconArea.isEmpty())
    {
        g.setColour (juce::Colours::black);
        g.fillPath (icon, icon.getTransformToScaleToFit (iconArea.toFloat(), true));
    }
}

void ArduinoComponent::resized()
{
    const auto body = layoutHeader();
    // The margin is at most half of each side, so a small tile gives an empty area, never a
    // negative one: a body 30 px wide loses 15 px on both sides, and paint then skips the icon.
    iconArea = body.reduced (juce::jmin (20, body.getWidth() / 2), juce::jmin (20, body.getHeight() / 2));
}
