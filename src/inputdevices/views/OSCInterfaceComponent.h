#pragma once

#include "devices/DeviceViews.h"
#include "devices/views/DeviceComponent.h"

class OSCInterface;

/** The generic OSC device's tile: the device icon, orange while messages
    arrive (at least one in the last complete second), black otherwise.
    Holds the device's id and node, never the device. Message thread only. */
class OSCInterfaceComponent : public DeviceComponent, private juce::Timer
{
public:
    static constexpr int repaintIntervalMs = 100;

    explicit OSCInterfaceComponent (OSCInterface& device);
    ~OSCInterfaceComponent() override;

    InspectorComponent* createInspector() override;

    /** What the program registers for the family: this tile, its icon and
        its feedback outputs' editors and summaries. */
    static DeviceViews getFamilyViews();

    /** Whether the icon shows messages arriving. */
    bool showsReceiving() const;

    /** Where the icon goes in a tile of the size: 15 px in from the sides,
        between a 50 px header band and a 40 px bottom band, at the bottom of
        that free band. */
    static juce::Rectangle<int> iconArea (int width, int height);

    void paint (juce::Graphics&) override;
    void resized() override { layoutHeader(); }

private:
    void timerCallback() override;

    // What the icon last showed: the timer repaints only when that changes.
    bool paintedReceiving = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCInterfaceComponent)
};
