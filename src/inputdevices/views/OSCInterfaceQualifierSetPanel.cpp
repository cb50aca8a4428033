/*
 * Turns the item index an input reports into the name to draw. The names are split from a text
 * property of the input's node, again whenever that property changes. setInput() has to come
 * before setSelectedItem(), because without names every index gives "-".
 */
#include "inputdevices/views/OSCInterfaceQualifierSetPanel.h"

#include "inputdevices/OSCInput.h"
#include "inputdevices/OscInterfaceIds.h"

// The title's spelling is the one users know from earlier versions.
OSCInterfaceQualifierSetPanel::OSCInterfaceQualifierSetPanel()
    : InspectorPanelComponent ("Qualifer Set")
{
}

OSCInterfaceQualifierSetPanel::~OSCInterfaceQualifierSetPanel()
{
    inputNode.removeListener (this);
}

void OSCInterfaceQualifierSetPanel::setInput (const juce::ValueTree& node)
{
    // A ValueTree carries its listeners along when it is assigned another node, so the old link is
    // cut before the switch.
    inputNode.removeListener (this);
    inputNode = node;
    inputNode.addListener (this);
    refreshItems();
}

void OSCInterfaceQualifierSetPanel::refreshItems()
{
    itemNames = OSCInput::splitItemNames (inputNode[OscInterfaceIds::QualifierSetItemNames].toString());
}

void OSCInterfaceQualifierSetPanel::setSelectedItem (int index)
{
    // Copies the name, so painting needs no lookup and a shorter list cannot leave a bad index
    // behind.
    currentItemText = juce::isPositiveAndBelow (index, itemNames.size()) ? itemNames[index] : juce::String ("-");
    repaint();
}

void OSCInterfaceQualifierSetPanel::paintContent (juce::Graphics& g, juce::Rectangle<int> contentArea)
{
    g.setColour (juce::Colours::white);
    g.drawText (currentItemText, contentArea, juce::Justification::centred, false);
}

void OSCInterfaceQualifierSetPanel::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node == inputNode && property == OscInterfaceIds::QualifierSetItemNames)
        refreshItems();
}
