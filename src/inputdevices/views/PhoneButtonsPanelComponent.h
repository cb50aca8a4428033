#pragma once

#include "ui/PropertiesPanelComponent.h"

#include <array>
#include <cstdint>

/** "Buttons": the four buttons of the phone app's buttons page, orange while
    pressed. Message thread only. */
class PhoneButtonsPanelComponent : public InspectorPanelComponent
{
public:
    static constexpr int numButtons = 4;

    PhoneButtonsPanelComponent();

    /** Index 0 to 3; other indexes are ignored. */
    void setButtonState (int index, int state);
    bool isButtonPressed (int index) const;

    void paintContent (juce::Graphics&, juce::Rectangle<int> contentArea) override;
    void resizeContent (juce::Rectangle<int>) override {}
    int getPanelWidth() override;

    /** Where button index is drawn in a content area. */
    static juce::Rectangle<int> getButtonArea (juce::Rectangle<int> contentArea, int index);

private:
    std::array<uint8_t, numButtons> states{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhoneButtonsPanelComponent)
};
