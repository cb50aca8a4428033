#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Base of the content of a sidebar panel. Message thread only. */
class SidebarPanelComponentChild : public juce::Component
{
public:
    /** The panel's "+" button was clicked. */
    virtual void addButtonClicked() {}

    /** The main window switched to another arrangement. */
    virtual void setCurrentArrangement (juce::ValueTree& arrangementNode) { juce::ignoreUnused (arrangementNode); }

    /** The text in the panel's header. */
    virtual juce::String getTitle() = 0;
};
