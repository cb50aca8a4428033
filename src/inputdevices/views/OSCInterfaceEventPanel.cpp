/*
 * Feeds the graph one value per timer tick and then resets it to zero, so of several events
 * between two ticks only the last is drawn.
 */
#include "inputdevices/views/OSCInterfaceEventPanel.h"

OSCInterfaceEventPanel::OSCInterfaceEventPanel()
    : InspectorPanelComponent ("Event")
{
    addAndMakeVisible (graph);
    startTimer (pushIntervalMs);
}

OSCInterfaceEventPanel::~OSCInterfaceEventPanel()
{
    stopTimer();
}

void OSCInterfaceEventPanel::resizeContent (juce::Rectangle<int> contentArea)
{
    graph.setBounds (contentArea.reduced (10));
}

void OSCInterfaceEventPanel::timerCallback()
{
    graph.pushValue (pendingEventValue);
    pendingEventValue = 0.0f;
    repaint();
}
