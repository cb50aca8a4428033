#pragma once

#include "outputs/OutputDevice.h"

/** The output of a "SYSTEMCONTROLOUTPUT" node (a presentation action such as
    "KeynoteNextSlide"): kept, edited and gated like every output, but acting
    on nothing on this platform. */
class SystemControlOutputDevice : public OutputDevice
{
public:
    explicit SystemControlOutputDevice (const juce::ValueTree& node);

    void sendValue (float) override {}

    const juce::Identifier& getAction() const noexcept { return action; }

    /** "Keynote: Next Slide", "Keynote: Previous Slide" or "System Control Name Error". */
    static juce::String getActionName (const juce::Identifier& action);

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

protected:
    void rebuildFromTree() override;

private:
    juce::Identifier action;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemControlOutputDevice)
};
