/*
 * Places the graph in the panel's content area and starts or stops its timer as visibility
 * changes; values pushed while hidden still enter the history.
 */
#include "inputdevices/views/OSCInterfaceMovementPanel.h"

OSCInterfaceMovementPanel::OSCInterfaceMovementPanel()
    : InspectorPanelComponent ("Movement")
{
    addAndMakeVisible (graph);
}

void OSCInterfaceMovementPanel::resizeContent (juce::Rectangle<int> contentArea)
{
    graph.setBounds (contentArea.reduced (10));
}

void OSCInterfaceMovementPanel::visibilityChanged()
{
    if (isVisible())
        graph.startTimer (InputSignalGraph::repaintIntervalMs);
    else
        graph.stopTimer();
}
