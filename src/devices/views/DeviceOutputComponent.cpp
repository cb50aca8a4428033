/*
 * Links an editing control to the value property of one output node, in both directions. Binding a
 * node pushes its stored value into the control through setValue, which sends no notification, so
 * showing a value cannot write it back. A change by the user reaches the control's listener
 * callback, which stores it through setOutputValue.
 */
#include "devices/views/DeviceOutputComponent.h"

#include "devices/Device.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceOutputDescription.h"
#include "outputs/OutputIds.h"

void DeviceOutputComponent::setOutputTree (const juce::ValueTree& node)
{
    outputTree = node;

    // A node without a value leaves the controls as they are.
    if (!outputTree[OutputIds::OutputValue].isVoid())
        setValue (outputTree[OutputIds::OutputValue]);
}

std::shared_ptr<Device> DeviceOutputComponent::findDevice() const
{
    auto* manager = DeviceManager::getInstanceWithoutCreating();

    // A missing id would otherwise convert to 0 and be looked up as a device of that number.
    if (manager == nullptr || !outputTree.hasProperty (OutputIds::DeviceUniqueId))
        return {};

    auto device = manager->getDevice ((int) outputTree[OutputIds::DeviceUniqueId]);

    // The device's own tree must also still be a direct child of the manager's node; a device
    // whose node was taken out counts as gone.
    if (device == nullptr || device->isRemoved() || device->getTree().getParent() != manager->getState())
        return {};

    return device;
}

void DeviceOutputComponent::setOutputValue (const juce::var& value)
{
    if (outputTree.isValid())
        outputTree.setProperty (OutputIds::OutputValue, value, nullptr);
}

//==============================================================================
GenericDeviceOutputComponent::GenericDeviceOutputComponent()
{
    slider.setRange (0.0, 10.0);
    slider.addListener (this);
    addAndMakeVisible (slider);
}

GenericDeviceOutputComponent::~GenericDeviceOutputComponent()
{
    slider.removeListener (this);
}

void GenericDeviceOutputComponent::setValue (juce::var value)
{
    // The slider limits what it shows to its range: a stored 12 appears as 10, while the node
    // keeps 12 until the user moves the slider.
    slider.setValue ((double) value, juce::dontSendNotification);
}

void GenericDeviceOutputComponent::sliderValueChanged (juce::Slider*)
{
    setOutputValue (slider.getValue());
}

//==============================================================================
MultipleChoiceMenuDeviceOutputComponent::MultipleChoiceMenuDeviceOutputComponent (const juce::StringArray& choices,
                                                                                  const juce::String& labelText)
{
    label.setText (labelText, juce::dontSendNotification);
    // Item ids start at 1 because a ComboBox reserves 0 for "nothing selected". Stored values are
    // positions from 0, so value 2 is the third choice, with id 3.
    choiceBox.addItemList (choices, 1);
    choiceBox.addListener (this);
    addAndMakeVisible (label);
    addAndMakeVisible (choiceBox);
}

MultipleChoiceMenuDeviceOutputComponent::~MultipleChoiceMenuDeviceOutputComponent()
{
    choiceBox.removeListener (this);
}

void MultipleChoiceMenuDeviceOutputComponent::setValue (juce::var value)
{
    const int position = (int) value;

    if (position >= 0 && position < choiceBox.getNumItems())
        choiceBox.setSelectedItemIndex (position, juce::dontSendNotification);
    else
        choiceBox.setSelectedId (0, juce::dontSendNotification);
}

void MultipleChoiceMenuDeviceOutputComponent::comboBoxChanged (juce::ComboBox*)
{
    const int position = choiceBox.getSelectedItemIndex();

    // The position is -1 when no item is selected, and that is not stored.
    if (position >= 0)
        setOutputValue (position);
}

void MultipleChoiceMenuDeviceOutputComponent::resized()
{
    label.setBounds (0, 0, 100, 20);
    choiceBox.setBounds (110, 0, 150, 20);
}
