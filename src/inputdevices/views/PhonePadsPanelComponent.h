#pragma once

#include "ui/PropertiesPanelComponent.h"

#include <array>
#include <cstdint>

/** "Pads": the nine pads of the phone app's pads page, orange while pressed.
    Message thread only. */
class PhonePadsPanelComponent : public InspectorPanelComponent
{
public:
    static constexpr int numPads = 9;
    static constexpr int panelWidth = 186;
    static constexpr juce::uint32 pressedColour = 0xffffa500;

    PhonePadsPanelComponent();

    /** Index 0 to 8; other indexes are ignored. */
    void setPadState (int index, int state);
    bool isPadPressed (int index) const;

    void paintContent (juce::Graphics&, juce::Rectangle<int> contentArea) override;
    void resizeContent (juce::Rectangle<int>) override {}
    int getPanelWidth() override { return panelWidth; }

    /** Where pad index is drawn in a content area. */
    static juce::Rectangle<int> getPadArea (juce::Rectangle<int> contentArea, int index);

    /** A cell of the phone panels: orange when pressed, else black, its number in white. */
    static void drawNumberedCell (juce::Graphics&, juce::Rectangle<int> cell, int number, bool pressed);

private:
    std::array<uint8_t, numPads> states{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhonePadsPanelComponent)
};
