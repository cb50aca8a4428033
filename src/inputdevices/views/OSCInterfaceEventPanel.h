#pragma once

#include "diagnostics/views/InputEventGraph.h"
#include "ui/PropertiesPanelComponent.h"

/** The "Event" panel of the OSC device's inspector: every 50 ms the strength
    of the last event of the selected Event input (0 when none came) goes into
    the graph, so each event shows as a spike. Message thread only. */
class OSCInterfaceEventPanel : public InspectorPanelComponent, private juce::Timer
{
public:
    static constexpr int pushIntervalMs = 50;

    OSCInterfaceEventPanel();
    ~OSCInterfaceEventPanel() override;

    void setPendingEventValue (float strength) noexcept { pendingEventValue = strength; }
    float getPendingEventValue() const noexcept { return pendingEventValue; }
    InputEventGraph& getGraph() noexcept { return graph; }

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> contentArea) override;
    int getPanelWidth() override { return 350; }

    /** One push of the pending value; the timer's step. */
    void timerCallback() override;

private:
    InputEventGraph graph{juce::Value(), false};
    float pendingEventValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCInterfaceEventPanel)
};
