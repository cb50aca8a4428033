/*
 * Keeps a level that flash raises and the timer lowers, and paints it as the brightness of a
 * yellow-green rounded rectangle.
 */
#include "editors/inputs/InputIndicatorComponent.h"

#include "core/HelpText.h"

InputIndicatorComponent::InputIndicatorComponent()
{
    setInterceptsMouseClicks (false, false);
    setTooltip (HelpText::getText (45));
}

void InputIndicatorComponent::flash()
{
    stopTimer();
    level = 1.0f;
    repaint();
}

void InputIndicatorComponent::timerCallback()
{
    // From full level the ticks give 0.5, 0.25, 0.125 and 0.0625; the fourth is below the limit,
    // so it stores 0 and stops the timer.
    level = level.load() * decay;

    if (level.load() < 0.1f)
    {
        level = 0.0f;
        stopTimer();
    }

    repaint();
}

void InputIndicatorComponent::paint (juce::Graphics& g)
{
    const auto lime = juce::Colours::yellowgreen;
    g.setColour (juce::Colour (lime.getHue(), lime.getSaturation(), level.load(), 1.0f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
}
