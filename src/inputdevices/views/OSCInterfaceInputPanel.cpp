/*
 * Lists a device's input sets and the inputs of the selected set, and maps a chosen row back to
 * the node that defines it. A change message from the set model refills the input list, while a
 * selected input row is resolved to its node and handed to onInputSelected. The panel also listens
 * to the tree that holds the devices, so changes there refresh the lists. Each step finds the
 * device afresh by id and node.
 */
#include "inputdevices/views/OSCInterfaceInputPanel.h"

#include "devices/Device.h"
#include "devices/views/DeviceComponent.h"
#include "inputdevices/OscInterfaceIds.h"
#include "ui/ZarvinLookAndFeel.h"

namespace
{
/** The identifier of the input a device-input name belongs to: a Qualifier
    Set's item ("OSC_<hex>_<n>") belongs to its set ("OSC_<hex>"). */
juce::String owningInputIdentifier (const juce::String& name)
{
    // For example, "OSC_1f_3" splits into three parts with a numeric last one and gives "OSC_1f",
    // whereas "OSC_1f" has only two parts and is returned unchanged.
    const auto parts = juce::StringArray::fromTokens (name, "_", "");
    if (parts.size() == 3 && parts[0] == "OSC" && parts[2].isNotEmpty() && parts[2].containsOnly ("0123456789"))
        return name.upToLastOccurrenceOf ("_", false, false);

    return name;
}
} // namespace

OSCInterfaceInputPanel::OSCInterfaceInputPanel (Device& device)
    : InspectorPanelComponent ("Inputs")
    , deviceNode (device.getTree())
    , deviceUniqueId (device.getDeviceUniqueId())
    , deviceListNode (device.getTree().getParent())
{
    inputSetList.setModel (&inputSetModel);
    inputList.setModel (&inputModel);
    inputSetModel.addChangeListener (this);
    inputModel.onSelectionChanged = [this] (int row) { inputRowSelected (row); };
    inputModel.onDeleteKey = [this] (int row) { removeInputAtRow (row); };

    for (auto* list : {&inputSetList, &inputList})
    {
        list->setColour (juce::ListBox::backgroundColourId, findColour (ZarvinLookAndFeel::grey1ColourId));
        list->setColour (juce::ListBox::textColourId, juce::Colours::white);
        addAndMakeVisible (*list);
    }

    // A listener belongs to this ValueTree object, not to the node it refers to, so the same
    // member must be used to remove it.
    deviceListNode.addListener (this);
    refreshInputSets();
    refreshInputs();
}

OSCInterfaceInputPanel::~OSCInterfaceInputPanel()
{
    deviceListNode.removeListener (this);
    inputSetModel.removeChangeListener (this);
    // The models are declared after the lists and are therefore destroyed first, so the lists must
    // let go of them here.
    inputSetList.setModel (nullptr);
    inputList.setModel (nullptr);
}

std::shared_ptr<Device> OSCInterfaceInputPanel::findDevice() const
{
    return DeviceComponent::findLiveDevice (deviceUniqueId, deviceNode);
}

void OSCInterfaceInputPanel::refreshInputSets()
{
    auto device = findDevice();
    if (device == nullptr)
    {
        inputSetModel.clear();
        inputSetList.updateContent();
        return;
    }

    inputSetModel.setDevice (*device);
    inputSetList.updateContent();
    inputSetList.repaint();

    // A single set leaves nothing to choose, so it is selected at once.
    if (inputSetModel.getNumRows() == 1)
        inputSetList.selectRow (0);
}

void OSCInterfaceInputPanel::refreshInputs()
{
    auto device = findDevice();
    if (device == nullptr)
        return;

    // Without a selected set the input model keeps the rows it has.
    if (inputSetModel.selectedRow >= 0)
        inputModel.setInputSet (*device, inputSetModel.selectedRow);

    inputList.updateContent();
    inputList.repaint();
}

// Returns an invalid tree when the device is gone or either row is out of range, including the -1
// of an empty selection. Callers need only test isValid.
juce::ValueTree OSCInterfaceInputPanel::getInputNodeForRow (int row) const
{
    auto device = findDevice();
    if (device == nullptr || !juce::isPositiveAndBelow (inputSetModel.selectedRow, device->getNumInputSets()))
        return {};

    const auto inputs = device->getInputsInSet (inputSetModel.selectedRow);
    if (!juce::isPositiveAndBelow (row, inputs.size()))
        return {};

    const auto identifier = owningInputIdentifier (inputs[row]->name);
    // A missing OSCINPUTSET child needs no check, since searching an invalid tree gives another
    // invalid tree.
    return deviceNode.getChildWithName (OscInterfaceIds::OSCINPUTSET)
        .getChildWithProperty (OscInterfaceIds::Identifier, identifier);
}

void OSCInterfaceInputPanel::inputRowSelected (int row)
{
    // A row without an input (the list emptied or refilled while the inputs
    // are rebuilt) keeps the choice, so the panels shown stay those of the
    // input whose definition is shown.
    const auto node = getInputNodeForRow (row);
    if (!node.isValid())
        return;

    // Stored before the callback runs, so a handler that calls getSelectedInput sees the new
    // choice.
    selectedInput = node;
    if (onInputSelected)
        onInputSelected (selectedInput);
}

// For an item of a Qualifier Set this removes the node of the whole set, as the row resolves to
// its owner. There is no undo, and the lists are updated by valueTreeChildRemoved.
void OSCInterfaceInputPanel::removeInputAtRow (int row)
{
    auto node = getInputNodeForRow (row);
    if (node.isValid())
        deviceNode.getChildWithName (OscInterfaceIds::OSCINPUTSET).removeChild (node, nullptr);
}

void OSCInterfaceInputPanel::resizeContent (juce::Rectangle<int> contentArea)
{
    auto area = contentArea;
    // The split uses half of the whole panel's width: at 300 px the sets get 150 and the inputs
    // take the rest of the content area.
    inputSetList.setBounds (area.removeFromLeft (juce::jmin (getWidth() / 2, area.getWidth())));
    inputList.setBounds (area);
}

// Reacts to a property of any node below the device list, not just this device's own.
void OSCInterfaceInputPanel::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    refreshInputSets();
    refreshInputs();
}

void OSCInterfaceInputPanel::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    // Compares node identity rather than content, so removing an equal-looking input keeps the
    // selection.
    if (child == selectedInput)
        selectedInput = {};

    refreshInputSets();
    inputList.updateContent();
    // The inputs shown may belong to the removed node, so the list stays empty until refreshInputs
    // fills it again.
    inputModel.clear();
    inputList.updateContent();
    repaint();
    resized();
}
