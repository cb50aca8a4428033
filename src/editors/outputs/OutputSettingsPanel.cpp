#include "editors/outputs/OutputSettingsPanel.h"

#include "outputs/OutputIds.h"

OutputSettingsPanel::OutputSettingsPanel()
    : InspectorPanelComponent ("Settings")
    , editors{&midiOutputComponent,           &oscOutputComponent,        &sceneSwitchOutputComponent,
              &deviceFeedbackOutputComponent, &globalMuteOutputComponent, &systemControlOutputComponent,
              &speechOutputComponent}
{
    for (auto* editor : editors)
        addChildComponent (editor);

    caption.setText ({}, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (caption);
}

void OutputSettingsPanel::resizeContent (juce::Rectangle<int> area)
{
    for (auto* editor : editors)
        editor->setVisible (false);

    caption.setVisible (false);
    caption.setBounds (area.getX() + 8, area.getY(), area.getWidth() - 8, 30);

    if (currentEditor != nullptr)
    {
        caption.setVisible (true);
        currentEditor->setVisible (true);
        currentEditor->setBounds (area.getX() + 8, area.getY() + 50, area.getWidth() - 8, area.getHeight() - 50);
    }
}

void OutputSettingsPanel::showOutput (const juce::ValueTree& output)
{
    const auto type = output.getType();
    juce::String text;
    currentEditor = nullptr;

    const auto show = [&] (auto& editor, const char* captionText)
    {
        editor.setOutputTree (output);
        currentEditor = &editor;
        text = captionText;
    };

    if (type == OutputIds::MIDIOUTPUT)
        show (midiOutputComponent, "MIDI Message");
    else if (type == OutputIds::OSCOUTPUT)
        show (oscOutputComponent, "OSC Message");
    else if (type == OutputIds::SCENESWITCHOUTPUT)
        show (sceneSwitchOutputComponent, "Scene Switch");
    else if (type == OutputIds::DEVICEFEEDBACKOUTPUT)
        show (deviceFeedbackOutputComponent, "Feedback");
    else if (type == OutputIds::SYSTEMCONTROLOUTPUT)
        show (systemControlOutputComponent, "System Control");
    else if (type == OutputIds::SPEECHOUTPUT)
        show (speechOutputComponent, "Speech");

    caption.setText (text, juce::dontSendNotification);
    resized();
}
