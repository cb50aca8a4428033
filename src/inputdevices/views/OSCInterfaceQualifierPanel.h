#pragma once

#include "ui/PropertiesPanelComponent.h"

/** The "Qualifier" panel of the OSC device's inspector: a box that is orange
    while the selected Qualifier input is on and grey while it is off.
    Message thread only. */
class OSCInterfaceQualifierPanel : public InspectorPanelComponent
{
public:
    OSCInterfaceQualifierPanel();

    /** Repaints only when the state changes. */
    void setState (bool on);
    bool getState() const noexcept { return qualifierState; }

    /** The state box inside a content area. */
    static juce::Rectangle<int> stateBoxArea (juce::Rectangle<int> contentArea);

    void paintContent (juce::Graphics&, juce::Rectangle<int> contentArea) override;
    void resizeContent (juce::Rectangle<int>) override {}
    int getPanelWidth() override { return 250; }

private:
    bool qualifierState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCInterfaceQualifierPanel)
};
