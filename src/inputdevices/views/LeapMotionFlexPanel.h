#pragma once

#include "ui/PropertiesPanelComponent.h"

#include <array>

/** "Flex": a bar per finger joint (grouped by finger), or either of the
    tracker's two camera pictures; a click on the panel steps through the
    three views. Repaints every 100 ms. Message thread only. */
class LeapMotionFlexPanel : public InspectorPanelComponent, private juce::Timer
{
public:
    static constexpr int numFlexValues = 14;

    enum ViewMode
    {
        flexBars = 0,
        camera1 = 1,
        camera2 = 2
    };

    /** device: the tracker whose camera pictures the panel shows. */
    LeapMotionFlexPanel (int deviceUniqueId, const juce::ValueTree& deviceNode);
    ~LeapMotionFlexPanel() override;

    void setFlexValue (int index, float value);
    float getFlexValue (int index) const noexcept { return flexValues[(size_t) index]; }
    int getViewMode() const noexcept { return viewMode; }

    /** The bar of flex value k within a content area. */
    juce::Rectangle<int> getBarBounds (int k, juce::Rectangle<int> contentArea) const;

    void paintContent (juce::Graphics&, juce::Rectangle<int> contentArea) override;
    void resizeContent (juce::Rectangle<int>) override {}
    int getPanelWidth() override { return 250; }
    void mouseDown (const juce::MouseEvent&) override;

    std::array<float, numFlexValues> flexValues{};

private:
    void timerCallback() override { repaint(); }
    void drawCameraImage (juce::Graphics&, int imageIndex, juce::Rectangle<int> area);

    const int deviceUniqueId;
    juce::ValueTree deviceNode;
    int viewMode = flexBars;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeapMotionFlexPanel)
};
