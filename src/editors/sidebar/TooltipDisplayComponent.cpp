#include "editors/sidebar/TooltipDisplayComponent.h"

#include "ui/ZarvinLookAndFeel.h"

TooltipDisplayComponent::TooltipDisplayComponent() = default;

void TooltipDisplayComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
}
