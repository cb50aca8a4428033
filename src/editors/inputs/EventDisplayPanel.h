#pragma once

#include "diagnostics/views/InputEventGraph.h"
#include "ui/Labels.h"
#include "ui/NumberBox.h"
#include "ui/PropertiesPanelComponent.h"
#include "ui/ZarvinTextButton.h"

/** The "Event" panel of the mapping input inspector: the mode (Trigger,
    Toggle, Gate), the value of each port with its "Send" and "Velocity
    Sensitive" switches (port 1 only in Toggle and Gate mode) and a live graph
    of the trigger strengths in which the combination's threshold is dragged.
    A combination of qualifiers only hides the graph and the switches. Every
    control writes without the undo manager. Message thread only. */
class EventDisplayPanel : public InspectorPanelComponent,
                          private juce::Button::Listener,
                          private juce::ValueTree::Listener,
                          private juce::Timer
{
public:
    explicit EventDisplayPanel (const juce::ValueTree& mappingInput);
    ~EventDisplayPanel() override;

    /** Shows the mode's name on the button and lays the panel out again. */
    void setMode (int mode);

    /** Hands the latest trigger strength (or 0) to the graph, as each 50 ms tick does. */
    void pushLatestStrength();

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> area) override;
    int getPanelWidth() override { return 320; }

    FloatNumberBox outputValueBox, altOutputValueBox;
    ZarvinTextButton sendButton, altSendButton, velocityButton, altVelocityButton;
    LightLabel outputValueLabel, altOutputValueLabel;
    ZarvinTextButton modeButton;
    LightLabel modeLabel;
    int toggleMode = 0;
    InputEventGraph eventGraph;

private:
    void buttonClicked (juce::Button*) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void timerCallback() override;

    juce::ValueTree mappingInput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventDisplayPanel)
};
