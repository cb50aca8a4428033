/*
 * Paints just the ellipse; the button's text and pressed state are not drawn.
 */
#include "ui/LedButton.h"

void LedButton::paintButton (juce::Graphics& g, bool isHighlighted, bool)
{
    const auto colour = findColour (buttonColourId);
    g.setColour (isHighlighted ? colour.brighter() : colour);
    g.fillEllipse (getLocalBounds().toFloat());
}
