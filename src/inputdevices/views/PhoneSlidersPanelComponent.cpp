/*
 * Stores six slider values and paints each as a bar with its number. setSliderValue() keeps the
 * value as given and asks for a repaint; paintContent() then gets each row from getSliderArea()
 * and its bar from getFilledArea(), where odd values are dealt with. Both helpers are static and
 * depend only on their arguments.
 */
#include "inputdevices/views/PhoneSlidersPanelComponent.h"

#include "core/HelpText.h"
#include "inputdevices/views/PhonePadsPanelComponent.h"

PhoneSlidersPanelComponent::PhoneSlidersPanelComponent()
    : InspectorPanelComponent ("Sliders")
{
    setTooltip (HelpText::getText (40));
}

int PhoneSlidersPanelComponent::getPanelWidth()
{
    return PhonePadsPanelComponent::panelWidth;
}

void PhoneSlidersPanelComponent::setSliderValue (int index, float value)
{
    if (!juce::isPositiveAndBelow (index, numSliders))
        return;

    values[(size_t) index] = value;
    repaint();
}

float PhoneSlidersPanelComponent::getSliderValue (int index) const
{
    // An index outside 0 to 5 reads as 0, the same as a slider that was never moved.
    return juce::isPositiveAndBelow (index, numSliders) ? values[(size_t) index] : 0.0f;
}

// Walks down the area from the top, cutting off rows and gaps until all six are placed. Six rows
// of 15 % and five gaps of 2 % make up the full height: a content area 210 high leaves 200 after
// the border, so rows are 30 high, gaps 4, and slider 1 starts 39 below the area's top. An index
// out of range gives an empty rectangle.
juce::Rectangle<int> PhoneSlidersPanelComponent::getSliderArea (juce::Rectangle<int> contentArea, int index)
{
    auto area = contentArea.reduced (5);
    const float height = (float) area.getHeight();
    juce::Rectangle<int> found;

    for (int n = 0; n < numSliders; ++n)
    {
        // Rounding can make the rows add up to more than the height; the limit lets the last ones
        // shrink instead of leaving the area.
        const auto row = area.removeFromTop (juce::jmin (area.getHeight(), juce::roundToInt (0.15f * height)));

        if (n < numSliders - 1)
            area.removeFromTop (juce::jmin (area.getHeight(), juce::roundToInt (0.02f * height)));

        if (n == index)
            found = row;
    }

    return found;
}

// The width works out as value times row width: for a row of 200 and a value of 0.25, 200 - 0.75 *
// 200 = 50. Negative, infinite and NaN values give an empty bar.
juce::Rectangle<float> PhoneSlidersPanelComponent::getFilledArea (juce::Rectangle<int> row, float value)
{
    const float width = (float) row.getWidth();
    // A value above 1 draws past the row's end, as the phone's own slider would.
    const float filled = std::isfinite (value) ? juce::jmax (0.0f, width - (1.0f - value) * width) : 0.0f;
    return row.toFloat().withWidth (filled);
}

void PhoneSlidersPanelComponent::paintContent (juce::Graphics& g, juce::Rectangle<int> contentArea)
{
    // The order matters: black background, bar over it, then the number on top so that the bar
    // never hides it.
    for (int i = 0; i < numSliders; ++i)
    {
        const auto row = getSliderArea (contentArea, i);
        g.setColour (juce::Colours::black);
        g.fillRect (row);
        g.setColour (juce::Colour (PhonePadsPanelComponent::pressedColour));
        g.fillRect (getFilledArea (row, values[(size_t) i]));
        g.setColour (juce::Colours::white);
        g.drawText (juce::String (i + 1), row, juce::Justification::centred, false);
    }
}
