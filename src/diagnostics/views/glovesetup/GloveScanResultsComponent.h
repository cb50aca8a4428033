#pragma once

#include "diagnostics/views/glovesetup/ConfigPage.h"
#include "ui/ZarvinTextButton.h"

namespace ConfigScreens
{

/** The set-up wizard's scan results: the gloves found, "Scan Again", and
    "Continue" when there is at least one. */
class GloveScanResultsComponent : public Page
{
public:
    explicit GloveScanResultsComponent (NgimuConfigurationComponent* wizard);

    void resized() override;

    /** The discovery names of the gloves found, in the order they answered. */
    void setFoundGloves (const juce::StringArray& names);

    juce::TextEditor text;
    ZarvinTextButton continueButton, scanAgainButton;

private:
    bool glovesFound = true;
};

} // namespace ConfigScreens
