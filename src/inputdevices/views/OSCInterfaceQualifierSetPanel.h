#pragma once

#include "ui/PropertiesPanelComponent.h"

/** The "Qualifer Set" panel of the OSC device's inspector: the name of the
    item the selected Qualifier Set input last chose, "-" for an index outside
    its items. Follows the item names of the input's node. Message thread
    only. */
class OSCInterfaceQualifierSetPanel : public InspectorPanelComponent, private juce::ValueTree::Listener
{
public:
    OSCInterfaceQualifierSetPanel();
    ~OSCInterfaceQualifierSetPanel() override;

    void setInput (const juce::ValueTree& inputNode);
    void refreshItems();
    void setSelectedItem (int index);

    const juce::StringArray& getItemNames() const noexcept { return itemNames; }
    const juce::String& getCurrentItemText() const noexcept { return currentItemText; }

    void paintContent (juce::Graphics&, juce::Rectangle<int> contentArea) override;
    void resizeContent (juce::Rectangle<int>) override {}
    int getPanelWidth() override { return 350; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override;

    juce::ValueTree inputNode;
    juce::StringArray itemNames;
    juce::String currentItemText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCInterfaceQualifierSetPanel)
};
