#pragma once

#include "editors/outputs/DeviceFeedbackOutputComponent.h"
#include "editors/outputs/MIDIOutputComponent.h"
#include "editors/outputs/OSCOutputComponent.h"
#include "editors/outputs/SceneSwitchOutputComponent.h"
#include "editors/outputs/SpeechOutputComponent.h"
#include "ui/InspectorPanelComponent.h"

/** The "Settings" panel of the mapping output inspector: one editor of each
    output kind, made once, of which it shows the one of the selected output
    bound to that output's node, under a caption naming the kind. A global
    mute output, another type or no output shows nothing. */
class OutputSettingsPanel : public InspectorPanelComponent
{
public:
    OutputSettingsPanel();

    /** Shows the editor of that output node, or none. */
    void showOutput (const juce::ValueTree& output);

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> area) override;
    int getPanelWidth() override { return 360; }

    juce::Component* currentEditor = nullptr;
    MIDIOutputComponent midiOutputComponent;
    OSCOutputComponent oscOutputComponent;
    SceneSwitchOutputComponent sceneSwitchOutputComponent;
    DeviceFeedbackOutputComponent deviceFeedbackOutputComponent;
    juce::Component globalMuteOutputComponent;
    SystemControlOutputComponent systemControlOutputComponent;
    SpeechOutputComponent speechOutputComponent;
    PanelLabel caption;

private:
    juce::Component* editors[7];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputSettingsPanel)
};
