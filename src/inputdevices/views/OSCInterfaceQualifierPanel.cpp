/*
 * Keeps one on/off state and draws it as a filled box under a caption; painting takes the box from
 * stateBoxArea().
 */
#include "inputdevices/views/OSCInterfaceQualifierPanel.h"

OSCInterfaceQualifierPanel::OSCInterfaceQualifierPanel()
    : InspectorPanelComponent ("Qualifier")
{
}

void OSCInterfaceQualifierPanel::setState (bool on)
{
    if (on == qualifierState)
        return;

    qualifierState = on;
    repaint();
}

juce::Rectangle<int> OSCInterfaceQualifierPanel::stateBoxArea (juce::Rectangle<int> contentArea)
{
    // A 250 by 200 area shrinks to 110 by 180, gives 40 at the top to the caption, and the
    // remaining 110 by 140 is cut to a 110 pixel square.
    auto area = contentArea.reduced (70, 10);
    area.removeFromTop (juce::jmin (40, area.getHeight()));
    return area.withHeight (juce::jmin (area.getHeight(), area.getWidth()));
}

void OSCInterfaceQualifierPanel::paintContent (juce::Graphics& g, juce::Rectangle<int> contentArea)
{
    const auto area = contentArea.reduced (70, 10);
    g.setColour (juce::Colours::white);
    g.drawText ("State", area.withHeight (juce::jmin (20, area.getHeight())), juce::Justification::centred, false);

    g.setColour (juce::Colour (qualifierState ? 0xffffa500 : 0xff808080));
    g.fillRect (stateBoxArea (contentArea));
}
