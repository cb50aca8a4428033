/*
 * Dims whatever lies beneath with a translucent black layer and writes one line of text, fixed at
 * construction, near the bottom edge.
 */
#include "diagnostics/views/glovesetup/ScanningComponent.h"

#include "ui/ZarvinLookAndFeel.h"

namespace ConfigScreens
{

ScanningComponent::ScanningComponent (juce::String textToShow)
    : text (std::move (textToShow))
{
}

void ScanningComponent::paint (juce::Graphics& g)
{
    // Alpha 0x66 is 102 of 255, so 40% black.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    g.setColour (juce::Colours::white);
    g.setFont (ZarvinLookAndFeel::getStrongFont());
    auto area = getLocalBounds();
    // The text is centred in the lowest 50 px, or in the full height if there is less.
    g.drawText (text, area.removeFromBottom (juce::jmin (area.getHeight(), 50)), juce::Justification::centred, true);
}

} // namespace ConfigScreens
