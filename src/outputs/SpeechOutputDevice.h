#pragma once

#include "outputs/OutputDevice.h"

/** The output of a "SPEECHOUTPUT" node: kept, edited and gated like every
    output, but speaking nothing on this platform. */
class SpeechOutputDevice : public OutputDevice
{
public:
    explicit SpeechOutputDevice (const juce::ValueTree& node);

    void sendValue (float) override {}

    juce::String getText() const { return text; }
    juce::String getVoice() const { return voice; }
    float getVolume() const noexcept { return volume; }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

protected:
    void rebuildFromTree() override;

private:
    juce::String text, voice;
    float volume = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpeechOutputDevice)
};
