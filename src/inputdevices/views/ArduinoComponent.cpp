#include "inputdevices/views/ArduinoComponent.h"

#include "inputdevices/Arduino.h"
#include "inputdevices/views/ArduinoInspectorComponent.h"
#include "inputdevices/views/DigitalPinOutputComponent.h"
#include "ui/ZarvinLookAndFeel.h"

DeviceComponent* Arduino::createDeviceComponent()
{
    return new ArduinoComponent (*this);
}

juce::Component* Arduino::createOutputComponent (const juce::Identifier& outputId, const juce::ValueTree& outputNode)
{
    for (int pin = 0; pin < ArduinoIds::numDigitalPins; ++pin)
        if (outputId == ArduinoIds::digitalPinOutput (pin))
            return new DigitalPinOutputComponent (outputNode);

    return nullptr;
}

ArduinoComponent::ArduinoComponent (Arduino& device)
    : DeviceComponent (device)
{
}

InspectorComponent* ArduinoComponent::createInspector()
{
    if (auto device = findLive<Arduino> (getDeviceUniqueId(), getDeviceNode()))
        return new ArduinoInspectorComponent (*device);

    return createPlaceholderInspector();
}

void ArduinoComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey2ColourId));
}

void ArduinoComponent::resized()
{
    layoutHeader();
}
