/*
 * Keeps a pressed flag for each pad and draws the pads as a three by three grid, numbered from 1.
 * A state change repaints the panel, and painting finds each cell through getPadArea().
 */
#include "inputdevices/views/PhonePadsPanelComponent.h"

#include "core/HelpText.h"

PhonePadsPanelComponent::PhonePadsPanelComponent()
    : InspectorPanelComponent ("Pads")
{
    setTooltip (HelpText::getText (39));
}

void PhonePadsPanelComponent::setPadState (int index, int state)
{
    if (!juce::isPositiveAndBelow (index, numPads))
        return;

    // Stores any nonzero state as 1, so 1 and 127 both mean pressed.
    states[(size_t) index] = state != 0 ? 1 : 0;
    repaint();
}

bool PhonePadsPanelComponent::isPadPressed (int index) const
{
    return juce::isPositiveAndBelow (index, numPads) && states[(size_t) index] != 0;
}

juce::Rectangle<int> PhonePadsPanelComponent::getPadArea (juce::Rectangle<int> contentArea, int index)
{
    auto area = contentArea.reduced (5);
    juce::Rectangle<int> found;

    // n counts row by row, so indexes 0 to 2 are the top row. Cells are 55 square with gaps of 5:
    // at the origin, index 5 is row 1, column 2, at x = 5 + 2 * 60 = 125 and y = 5 + 60 = 65.
    // Other indexes give an empty rectangle.
    for (int row = 0, n = 0; row < 3; ++row)
    {
        auto rowArea = area.removeFromTop (juce::jmin (area.getHeight(), 55));
        area.removeFromTop (juce::jmin (area.getHeight(), 5));

        for (int column = 0; column < 3; ++column, ++n)
        {
            const auto pad = rowArea.removeFromLeft (juce::jmin (rowArea.getWidth(), 55));
            rowArea.removeFromLeft (juce::jmin (rowArea.getWidth(), 5));

            if (n == index)
                found = pad;
        }
    }

    return found;
}

void PhonePadsPanelComponent::paintContent (juce::Graphics& g, juce::Rectangle<int> contentArea)
{
    for (int i = 0; i < numPads; ++i)
        drawNumberedCell (g, getPadArea (contentArea, i), i + 1, states[(size_t) i] != 0);
}

// Static and free of pad state, because the buttons panel draws its cells with it too.
void PhonePadsPanelComponent::drawNumberedCell (juce::Graphics& g, juce::Rectangle<int> cell, int number, bool pressed)
{
    g.setColour (pressed ? juce::Colour (pressedColour) : juce::Colours::black);
    g.fillRect (cell);
    g.setColour (juce::Colours::white);
    g.drawText (juce::String (number), cell, juce::Justification::centred, false);
}
