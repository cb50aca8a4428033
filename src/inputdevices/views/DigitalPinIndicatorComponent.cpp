/*
 * Draws one pin's state as a square and repaints only when setOn changes it.
 */
#include "inputdevices/views/DigitalPinIndicatorComponent.h"

bool DigitalPinIndicatorComponent::setOn (bool shouldBeOn)
{
    if (on == shouldBeOn)
        return false;

    on = shouldBeOn;
    repaint();
    return true;
}

void DigitalPinIndicatorComponent::paint (juce::Graphics& g)
{
    // The inset leaves room for the glow; components under 20 px clamp to zero size.
    const juce::Rectangle<int> r (10, 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - 20));

    if (on)
    {
        juce::DropShadow (juce::Colour (0xffffa500), 15, {}).drawForRectangle (g, r);
        g.setColour (juce::Colour (0xffffa500));
    }
    else
    {
        g.setColour (juce::Colour (0xff000000));
    }

    g.fillRect (r);
}
