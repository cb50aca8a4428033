#pragma once

#include "diagnostics/views/InputSignalGraph.h"
#include "model/SignalHistory.h"
#include "ui/PropertiesPanelComponent.h"

/** The "Movement" panel of the OSC device's inspector: the recent values of
    the selected Movement input, from a history of its own. The graph repaints
    only while the panel is visible. Message thread only. */
class OSCInterfaceMovementPanel : public InspectorPanelComponent
{
public:
    OSCInterfaceMovementPanel();

    void pushValue (float value) { history.push (value); }
    /** Every value back to 0, as for a newly selected input. */
    void clearHistory() { history.clear(); }

    const SignalHistory& getHistory() const noexcept { return history; }
    InputSignalGraph& getGraph() noexcept { return graph; }

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> contentArea) override;
    int getPanelWidth() override { return 350; }
    void visibilityChanged() override;

private:
    SignalHistory history; // declared before the graph that reads it
    InputSignalGraph graph{&history};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCInterfaceMovementPanel)
};
