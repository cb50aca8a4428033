#include "ui/IconComponent.h"

IconComponent::IconComponent()
{
    setInterceptsMouseClicks (false, false);
}

void IconComponent::setIcon (const juce::Path& newIcon)
{
    icon = newIcon;
    repaint();
}

void IconComponent::setColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void IconComponent::paint (juce::Graphics& g)
{
    if (icon.isEmpty())
        return;

    g.setColour (colour);
    g.fillPath (icon, icon.getTransformToScaleToFit (getLocalBounds().toFloat(), true, juce::Justification::centred));
}
