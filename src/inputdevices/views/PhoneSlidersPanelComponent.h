#pragma once

#include "ui/PropertiesPanelComponent.h"

#include <array>

/** "Sliders": the six sliders of the phone app's sliders page, each a row
    filled in orange from the left as far as its value. Message thread only. */
class PhoneSlidersPanelComponent : public InspectorPanelComponent
{
public:
    static constexpr int numSliders = 6;

    PhoneSlidersPanelComponent();

    /** Index 0 to 5; other indexes are ignored. */
    void setSliderValue (int index, float value);
    float getSliderValue (int index) const;

    void paintContent (juce::Graphics&, juce::Rectangle<int> contentArea) override;
    void resizeContent (juce::Rectangle<int>) override {}
    int getPanelWidth() override;

    /** The row of slider index in a content area. */
    static juce::Rectangle<int> getSliderArea (juce::Rectangle<int> contentArea, int index);
    /** The filled part of a row for a value: from the left, none for 0 or less. */
    static juce::Rectangle<float> getFilledArea (juce::Rectangle<int> row, float value);

private:
    std::array<float, numSliders> values{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhoneSlidersPanelComponent)
};
