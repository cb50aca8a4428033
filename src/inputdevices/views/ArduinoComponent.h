#pragma once

#include "devices/DeviceViews.h"
#include "devices/views/DeviceComponent.h"

class Arduino;

/** The Arduino's tile: the device's name and mute button over the board's icon, the one its
    inspector shows. Message thread only. */
class ArduinoComponent : public DeviceComponent
{
public:
    explicit ArduinoComponent (Arduino& device);

    InspectorComponent* createInspector() override;

    /** What the program registers for the family: this tile, its icon and
        its feedback outputs' editors and summaries. */
    static DeviceViews getFamilyViews();
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Where the board's icon is drawn (the area below the header, with a margin). */
    juce::Rectangle<int> getIconArea() const noexcept { return iconArea; }

private:
    juce::Rectangle<int> iconArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArduinoComponent)
};
