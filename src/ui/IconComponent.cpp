/*
 * Stores a path and a colour, and scales the path to the current bounds in each paint, so a resize
 * needs no new path.
 */
#include "ui/IconComponent.h"

IconComponent::IconComponent()
{
    setInterceptsMouseClicks (false, false);
}

void IconComponent::setIcon (const juce::Path& newIcon)
{
    icon.set (newIcon);
    repaint();
}

void IconComponent::setColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void IconComponent::paint (juce::Graphics& g)
{
    const auto& path = icon.get();

    if (path.isEmpty())
        return;

    g.setColour (colour);
    g.fillPath (path, path.getTransformToScaleToFit (getLocalBounds().toFloat(), true, juce::Justification::centred));
}
