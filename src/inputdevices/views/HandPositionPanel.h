#pragma once

#include "ui/PropertiesPanelComponent.h"

/** "Hand Position": the palm seen from above as a dot on a map (front at the
    top) and its height as a level. Message thread only. */
class HandPositionPanel : public InspectorPanelComponent
{
public:
    HandPositionPanel();

    void paintContent (juce::Graphics&, juce::Rectangle<int> contentArea) override;
    void resizeContent (juce::Rectangle<int>) override {}
    int getPanelWidth() override { return 100; }

    /** Where the dot's centre goes for the current values, in a content area. */
    juce::Point<float> getDotCentre (juce::Rectangle<int> contentArea) const;

    float leftToRight = 0.5f;
    float frontToBack = 0.5f;
    float height = 0.5f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandPositionPanel)
};
