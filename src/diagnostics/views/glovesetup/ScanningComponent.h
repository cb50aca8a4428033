#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ConfigScreens
{

/** The cover over the set-up wizard while a scan runs (or the gloves are being
    written to): darkens the page, says "Scanning..." (or its text) and takes
    every click, so the page under it cannot be used. */
class ScanningComponent : public juce::Component
{
public:
    explicit ScanningComponent (juce::String text = "Scanning...");

    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics&) override;

private:
    juce::String text;
};

} // namespace ConfigScreens
