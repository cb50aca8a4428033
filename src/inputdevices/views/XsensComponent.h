#pragma once

#include "devices/DeviceViews.h"
#include "devices/views/DeviceComponent.h"
#include "ui/ConnectionStateButton.h"

class XsensController;

/** The motion suit's tile: the suit icon and the connection button, which
    starts the handshake and shows the connection state and, from the frame
    rate, its quality. Holds the device's id and node, never the device.
    Message thread only. */
class XsensComponent : public DeviceComponent, private juce::Timer
{
public:
    /** Frames a second that show full connection quality. */
    static constexpr float fullQualityRate = 50.0f;
    static constexpr int qualityIntervalMs = 500;

    explicit XsensComponent (XsensController& suit);
    ~XsensComponent() override;

    InspectorComponent* createInspector() override;

    /** What the program registers for the family: this tile, its icon and
        its feedback outputs' editors and summaries. */
    static DeviceViews getFamilyViews();

    ConnectionStateButton& getConnectionButton() noexcept { return connectionButton; }

    /** Where the icon goes in a tile of the size: below a 50 px header band
        and a 40 px gap, as high as what is left or as wide as the tile. */
    static juce::Rectangle<int> iconArea (int width, int height);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;

    ConnectionStateButton connectionButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XsensComponent)
};
