/*
 * Keeps a pressed flag for each button and draws the cells as one column. Panel width and cell
 * drawing come from the pads panel, so both panels look alike.
 */
#include "inputdevices/views/PhoneButtonsPanelComponent.h"

#include "core/HelpText.h"
#include "inputdevices/views/PhonePadsPanelComponent.h"

PhoneButtonsPanelComponent::PhoneButtonsPanelComponent()
    : InspectorPanelComponent ("Buttons")
{
    setTooltip (HelpText::getText (41));
}

int PhoneButtonsPanelComponent::getPanelWidth()
{
    return PhonePadsPanelComponent::panelWidth;
}

void PhoneButtonsPanelComponent::setButtonState (int index, int state)
{
    if (!juce::isPositiveAndBelow (index, numButtons))
        return;

    states[(size_t) index] = state != 0 ? 1 : 0;
    repaint();
}

bool PhoneButtonsPanelComponent::isButtonPressed (int index) const
{
    return juce::isPositiveAndBelow (index, numButtons) && states[(size_t) index] != 0;
}

juce::Rectangle<int> PhoneButtonsPanelComponent::getButtonArea (juce::Rectangle<int> contentArea, int index)
{
    // Rows are 40 high with gaps of 5. In a 186 by 200 area at the origin, index 2 starts at y = 5
    // + 2 * 45 = 95 and is 176 wide. An index without a button gives an empty rectangle, and rows
    // flatten when the height runs out.
    auto area = contentArea.reduced (5);
    juce::Rectangle<int> found;

    for (int n = 0; n < numButtons; ++n)
    {
        const auto row = area.removeFromTop (juce::jmin (area.getHeight(), 40));
        area.removeFromTop (juce::jmin (area.getHeight(), 5));

        if (n == index)
            found = row.withWidth (juce::jmin (row.getWidth(), 176));
    }

    return found;
}

void PhoneButtonsPanelComponent::paintContent (juce::Graphics& g, juce::Rectangle<int> contentArea)
{
    for (int i = 0; i < numButtons; ++i)
        PhonePadsPanelComponent::drawNumberedCell (g, getButtonArea (contentArea, i), i + 1, states[(size_t) i] != 0);
}
