/*
 * Declares the page that ends in saving, with the wizard doing the actual writing.
 */
#pragma once

#include "diagnostics/views/HealthcheckWidgets.h"

class NgimuGloveHealthcheckComponent;

namespace Healthcheck
{
/** Page 5 of the health check: saves the results page. */
class SaveResultsComponent : public juce::Component
{
public:
    explicit SaveResultsComponent (NgimuGloveHealthcheckComponent* owner);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Button& getSaveButton() noexcept { return saveButton; }

private:
    // Not owned and not checked for null; the save button calls through it, so it must outlive any
    // click.
    NgimuGloveHealthcheckComponent* const owner;
    Title title{"Save"};
    Icon icon;
    PushButton saveButton{"Save Results"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveResultsComponent)
};
} // namespace Healthcheck
