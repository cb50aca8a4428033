/*
 * Offers a single button that has the wizard write the results page; the page itself holds no
 * results.
 */
#include "diagnostics/views/HealthcheckSaveResultsComponent.h"

#include "diagnostics/views/NgimuGloveHealthcheckComponent.h"
#include "ui/Icons.h"

namespace Healthcheck
{
// The icon stores only the path's address, so the icon table must outlive it.
SaveResultsComponent::SaveResultsComponent (NgimuGloveHealthcheckComponent* wizard)
    : owner (wizard)
    , icon (&Icons::get (Icons::savePostures), juce::Colours::white)
{
    // The wizard is dereferenced at the click, so it must still exist then.
    saveButton.onClick = [this] { owner->writeResultsHtml(); };
    addAndMakeVisible (title);
    addAndMakeVisible (icon);
    addAndMakeVisible (saveButton);
}

void SaveResultsComponent::paint (juce::Graphics& g)
{
    paintPageBackground (*this, g);
}

void SaveResultsComponent::resized()
{
    const int w = getWidth();
    Column column (w, getHeight(), 80);
    title.setBounds (column.take (50, w - 100, (int) titleFontHeight));
    column.gap (100);
    icon.setBounds (column.takeCentred (100, 100));
    column.gap (100);
    saveButton.setBounds (column.takeCentred (100, 30));
}
} // namespace Healthcheck
