#pragma once

#include "ui/Labels.h"
#include "ui/NumberBox.h"
#include "ui/TextBox.h"
#include "ui/ZarvinComboBox.h"

#include <map>
#include <utility>
#include <vector>

/** The system speech voices, {voice name, locale}, in menu order. */
const std::vector<std::pair<juce::String, juce::String>>& getSpeechVoices();

/** The editor of one "SPEECHOUTPUT" node: the text to say, the volume and
    the voice, with the voice's locale beside it. It shows the node as it was
    when bound and writes it directly, without the undo manager. Message
    thread only. */
class SpeechOutputComponent : public juce::Component
{
public:
    SpeechOutputComponent();

    void setOutputTree (const juce::ValueTree& speechNode);
    void resized() override;

    std::map<juce::String, juce::String> voiceLocales;
    PanelLabel textLabel;
    TextBox textBox;
    PanelLabel volumeLabel;
    FloatNumberBox volumeBox;
    PanelLabel voiceLabel;
    ZarvinComboBox voiceBox;
    PanelLabel localeLabel;

private:
    void showLocaleOf (const juce::String& voice);

    juce::ValueTree outputTree;
};
