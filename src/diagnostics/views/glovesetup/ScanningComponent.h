#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ConfigScreens
{

/** The cover over the set-up wizard while a scan runs: darkens the page, says
    "Scanning..." and takes every click, so the page under it cannot be used. */
class ScanningComponent : public juce::Component
{
public:
    ScanningComponent() = default;

    void paint (juce::Graphics&) override;
};

} // namespace ConfigScreens
