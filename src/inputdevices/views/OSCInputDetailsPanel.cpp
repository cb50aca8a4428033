/*
 * Edits one OSC input by pointing each editor at a property of its node, so typing changes the
 * node directly and no save step is needed. setInput swaps the bindings and shows or hides the
 * editors, then asks for a new layout. The layout also decides visibility: the input set and the
 * qualifier names share one place, and the selected input type chooses between them.
 */
#include "inputdevices/views/OSCInputDetailsPanel.h"

#include "core/InputType.h"
#include "inputdevices/OscInterfaceIds.h"

namespace
{
constexpr int rowHeight = 20;
constexpr int gap = 4;
} // namespace

OSCInputDetailsPanel::OSCInputDetailsPanel()
    : InspectorPanelComponent ("Input")
{
    nameLabel.setText ("Name", juce::dontSendNotification);
    addressLabel.setText ("Address", juce::dontSendNotification);
    argumentLabel.setText ("Argument", juce::dontSendNotification);
    inputSetLabel.setText ("Input Set", juce::dontSendNotification);
    itemNamesLabel.setText ("Qualifier Names (comma separated)", juce::dontSendNotification);
    inputTypeLabel.setText ("Input Type", juce::dontSendNotification);

    // The item ids are the input type numbers themselves, which lets the box bind to the stored
    // type and isQualifierSet compare the selected id with the enum value.
    for (int type = 1; type <= 4; ++type)
        inputTypeBox.addItem (getInputTypeName (type), type);
    // A new type may swap the pair of controls shown, which happens during layout.
    inputTypeBox.onChange = [this] { resized(); };

    // Added without being made visible, so the panel starts with no editors until setInput
    // receives a valid node.
    for (auto* child : std::initializer_list<juce::Component*>{
             &nameLabel, &nameBox, &addressLabel, &addressBox, &argumentLabel, &argumentBox, &inputSetLabel,
             &inputSetBox, &itemNamesLabel, &itemNamesBox, &inputTypeLabel, &inputTypeBox})
        addChildComponent (child);
}

void OSCInputDetailsPanel::setInput (const juce::ValueTree& node)
{
    inputNode = node;

    if (inputNode.isValid())
    {
        using namespace OscInterfaceIds;
        nameBox.getTextValue().referTo (inputNode.getPropertyAsValue (InputName, nullptr));
        addressBox.getTextValue().referTo (inputNode.getPropertyAsValue (AddressPattern, nullptr));
        inputSetBox.getTextValue().referTo (inputNode.getPropertyAsValue (InputSet, nullptr));
        argumentBox.value.referTo (inputNode.getPropertyAsValue (Argument, nullptr));
        inputTypeBox.getSelectedIdAsValue().referTo (
            inputNode.getPropertyAsValue (OscInterfaceIds::InputType, nullptr));
        itemNamesBox.getTextValue().referTo (inputNode.getPropertyAsValue (QualifierSetItemNames, nullptr));
    }

    // This makes both the input set and the qualifier names visible. The resized call has to
    // follow, since the layout hides the pair that does not apply.
    for (auto* child : getChildren())
        if (child != &titleLabel)
            child->setVisible (inputNode.isValid());

    repaint();
    resized();
}

bool OSCInputDetailsPanel::isQualifierSet() const
{
    return inputTypeBox.getSelectedId() == toInt (InputType::qualifierSet);
}

void OSCInputDetailsPanel::paintContent (juce::Graphics& g, juce::Rectangle<int> contentArea)
{
    // The text takes the place of the editors, which are hidden without a node.
    if (inputNode.isValid())
        return;

    g.setColour (juce::Colour (0xffd3d3d3));
    g.drawText ("None Selected", contentArea, juce::Justification::centred, false);
}

// Lays the rows out from the top. Eight rows of 20 and three gaps of 4 need 172 px in full.
void OSCInputDetailsPanel::resizeContent (juce::Rectangle<int> contentArea)
{
    auto area = contentArea.reduced (5, 0);
    // Cuts the next strip off the top and also serves to skip gaps. The height is capped by what
    // remains: with 12 px left a row gets 12, and those after it get 0.
    const auto row = [&area] (int height = rowHeight)
    { return area.removeFromTop (juce::jmin (height, area.getHeight())); };

    nameLabel.setBounds (row());
    nameBox.setBounds (row());
    row (gap);

    // Labels and boxes are split alike so that they line up. A content width of 250 leaves 240
    // after the side margins: 60 for the argument, a gap of 10 and 170 for the address.
    auto labels = row();
    argumentLabel.setBounds (labels.removeFromRight (juce::jmin (60, labels.getWidth())));
    addressLabel.setBounds (labels.withTrimmedRight (juce::jmin (10, labels.getWidth())));
    auto boxes = row();
    argumentBox.setBounds (boxes.removeFromRight (juce::jmin (60, boxes.getWidth())));
    addressBox.setBounds (boxes.withTrimmedRight (juce::jmin (10, boxes.getWidth())));
    row (gap);

    const bool itemNamesShown = isQualifierSet();
    auto& shownLabel = itemNamesShown ? itemNamesLabel : inputSetLabel;
    auto& shownBox = itemNamesShown ? itemNamesBox : inputSetBox;
    auto& hiddenLabel = itemNamesShown ? inputSetLabel : itemNamesLabel;
    auto& hiddenBox = itemNamesShown ? inputSetBox : itemNamesBox;
    hiddenLabel.setVisible (false);
    hiddenBox.setVisible (false);
    // Being the applicable pair is not enough: without a node it must stay hidden too, or it would
    // cover the placeholder text.
    shownLabel.setVisible (inputNode.isValid());
    shownBox.setVisible (inputNode.isValid());
    shownLabel.setBounds (row());
    shownBox.setBounds (row());
    row (gap);

    inputTypeLabel.setBounds (row());
    inputTypeBox.setBounds (row());
}
