#pragma once

#include "ui/Labels.h"
#include "ui/NumberBox.h"
#include "ui/PropertiesPanelComponent.h"
#include "ui/TextBox.h"
#include "ui/ZarvinComboBox.h"

/** The "Input" panel of the OSC device's inspector: edits the name, address,
    argument index, input set (or, for a Qualifier Set, the item names) and
    kind of one input, straight on its "OSCINPUT" node without undo. Shows
    "None Selected" without a node. Message thread only. */
class OSCInputDetailsPanel : public InspectorPanelComponent
{
public:
    OSCInputDetailsPanel();

    /** Binds the editors to the node's properties; an invalid node hides them. */
    void setInput (const juce::ValueTree& inputNode);
    const juce::ValueTree& getInput() const noexcept { return inputNode; }

    TextBox& getNameBox() noexcept { return nameBox; }
    TextBox& getAddressBox() noexcept { return addressBox; }
    IntegerNumberBox& getArgumentBox() noexcept { return argumentBox; }
    TextBox& getInputSetBox() noexcept { return inputSetBox; }
    TextBox& getItemNamesBox() noexcept { return itemNamesBox; }
    ZarvinComboBox& getInputTypeBox() noexcept { return inputTypeBox; }

    void paintContent (juce::Graphics&, juce::Rectangle<int> contentArea) override;
    void resizeContent (juce::Rectangle<int> contentArea) override;
    int getPanelWidth() override { return 250; }

private:
    bool isQualifierSet() const;

    juce::ValueTree inputNode;
    RegularLabel nameLabel, addressLabel, argumentLabel, inputSetLabel, itemNamesLabel, inputTypeLabel;
    TextBox nameBox, addressBox, inputSetBox, itemNamesBox;
    IntegerNumberBox argumentBox;
    ZarvinComboBox inputTypeBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCInputDetailsPanel)
};
