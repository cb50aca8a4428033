#pragma once

#include "ui/Labels.h"

#include <memory>

class Preset;

/** The read-only description of the preset selected in the browser: name,
    creator, devices, requirements and description; "Select a preset" until
    one is shown. */
class PresetSummaryComponent : public juce::Component
{
public:
    PresetSummaryComponent();

    /** Shows the preset; an empty pointer changes nothing. */
    void setPreset (std::shared_ptr<Preset> preset);

    bool isShowingPreset() const noexcept { return showingPreset; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    RegularLabel title, creatorHeading, creator, devicesHeading, devices, requirementsHeading, requirements,
        descriptionHeading;
    juce::TextEditor description;

private:
    bool showingPreset = false;

    JUCE_DECLARE_NON_COPYABLE (PresetSummaryComponent)
};
