/*
 * Lets the user pick a device and one of its outputs, stores the choice in outputTree and shows
 * the chosen output's own editor below, bound to the same node. updateFromTree leads from the tree
 * to the screen: it finds device and output, swaps the editor and refills both boxes.
 * comboBoxChanged leads the other way and writes the tree, whose listener then refills the output
 * box when the device changed. The refreshing flag separates the two directions, and no choice is
 * written before setOutputTree has supplied a valid node.
 */
#include "editors/outputs/DeviceFeedbackOutputComponent.h"

#include "core/HelpText.h"
#include "devices/Device.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "outputs/OutputIds.h"

DeviceFeedbackOutputComponent::DeviceFeedbackOutputComponent()
{
    deviceLabel.setText ("Device", juce::dontSendNotification);
    outputLabel.setText ("Output", juce::dontSendNotification);
    deviceLabel.setTooltip (HelpText::getText (23));
    deviceBox.setTooltip (HelpText::getText (23));
    outputLabel.setTooltip (HelpText::getText (24));
    outputBox.setTooltip (HelpText::getText (24));

    for (auto* child : std::initializer_list<juce::Component*>{&deviceLabel, &outputLabel, &deviceBox, &outputBox})
        addAndMakeVisible (child);

    deviceBox.addListener (this);
    outputBox.addListener (this);
}

DeviceFeedbackOutputComponent::~DeviceFeedbackOutputComponent()
{
    // The editor is shared and may outlive this component, so it is detached before the destructor
    // goes on.
    hideEditor();
    outputTree.removeListener (this);
    deviceListTree.removeListener (this);
    deviceBox.removeListener (this);
    outputBox.removeListener (this);
}

void DeviceFeedbackOutputComponent::setOutputTree (const juce::ValueTree& node)
{
    {
        const juce::ScopedValueSetter<bool> quiet (refreshing, true);
        deviceBox.clear (juce::dontSendNotification);
        outputBox.clear (juce::dontSendNotification);
    }

    // The listener is taken off before the assignment and put on after it, as JUCE would otherwise
    // report the assignment itself to it as a redirected tree.
    outputTree.removeListener (this);
    outputTree = node;
    outputTree.addListener (this);

    deviceListTree.removeListener (this);
    deviceListTree = {};

    if (auto* manager = DeviceManager::getInstanceWithoutCreating())
        deviceListTree = manager->getState();

    deviceListTree.addListener (this);
    updateFromTree();
}

std::shared_ptr<Device> DeviceFeedbackOutputComponent::deviceAt (int position) const
{
    auto* manager = DeviceManager::getInstanceWithoutCreating();
    // getChild gives an invalid node for a position out of range, so the -1 of positionOf ends in
    // null here.
    const auto node = deviceListTree.getChild (position);

    if (manager == nullptr || !node.isValid())
        return nullptr;

    auto device = manager->getDevice ((int) node[DeviceIds::DeviceUniqueId]);
    // The tree comparison is by identity: a device with the right id but another node doesn't
    // count.
    return device != nullptr && !device->isRemoved() && device->getTree() == node ? device : nullptr;
}

int DeviceFeedbackOutputComponent::positionOf (int deviceUniqueId) const
{
    for (int i = 0; i < deviceListTree.getNumChildren(); ++i)
        if ((int) deviceListTree.getChild (i)[DeviceIds::DeviceUniqueId] == deviceUniqueId)
            return i;

    return -1;
}

void DeviceFeedbackOutputComponent::hideEditor()
{
    if (shownEditor != nullptr)
    {
        shownEditor->setVisible (false);
        removeChildComponent (shownEditor.get());
        shownEditor.reset();
    }
}

void DeviceFeedbackOutputComponent::showEditor (std::shared_ptr<DeviceOutputComponent> editor)
{
    // Callers run hideEditor first; otherwise the former editor would stay a child component with
    // nothing here pointing to it.
    shownEditor = std::move (editor);

    if (shownEditor == nullptr)
        return;

    // One editor per device output: showing it here takes it from wherever it was.
    if (auto* parent = shownEditor->getParentComponent(); parent != nullptr && parent != this)
        parent->removeChildComponent (shownEditor.get());

    addAndMakeVisible (*shownEditor);
}

void DeviceFeedbackOutputComponent::updateFromTree()
{
    deviceIndex = positionOf ((int) outputTree[OutputIds::DeviceUniqueId]);
    outputIndex = (int) outputTree[OutputIds::OutputIndex];
    const auto wanted = outputTree[OutputIds::OutputIdentifier].toString();

    hideEditor();

    // An outputIndex of -1, as stored when nothing is chosen, fails this test and leaves the panel
    // without an editor.
    if (auto device = deviceAt (deviceIndex);
        device != nullptr && outputIndex >= 0 && outputIndex < device->getNumOutputs())
    {
        std::shared_ptr<DeviceOutputComponent> editor;

        for (int i = 0; i < device->getNumOutputs(); ++i)
        {
            auto* description = device->getOutput (i);

            // The identifier outranks the stored position. With OutputIndex 2 and the identifier
            // now at 4, the editor of output 4 is shown and 4 is written back;
            // valueTreePropertyChanged ignores OutputIndex, so this doesn't start another refresh.
            if (description != nullptr && wanted.isNotEmpty() && description->outputId.toString() == wanted)
            {
                editor = description->getComponent();
                outputIndex = i;

                // The stored position follows the identifier.
                if ((int) outputTree[OutputIds::OutputIndex] != i)
                    outputTree.setProperty (OutputIds::OutputIndex, i, nullptr);

                break;
            }
        }

        // No output carries the identifier, or its editor is null: the stored position decides.
        if (editor == nullptr)
            if (auto* description = device->getOutput (outputIndex))
                editor = description->getComponent();

        showEditor (std::move (editor));
    }

    // Bound again on each refresh, because the shared editor may have been showing another node.
    if (shownEditor != nullptr)
        shownEditor->setOutputTree (outputTree);

    updateDeviceList();
    updateOutputList();
    resized();
}

void DeviceFeedbackOutputComponent::updateDeviceList()
{
    const juce::ScopedValueSetter<bool> quiet (refreshing, true);
    deviceBox.clear (juce::dontSendNotification);

    // Item ids start at 1 because JUCE keeps 0 for no selection.
    for (int i = 0; i < deviceListTree.getNumChildren(); ++i)
        deviceBox.addItem (deviceListTree.getChild (i)[DeviceIds::UserDeviceName].toString(), i + 1);

    if (deviceIndex >= 0 && deviceIndex < deviceBox.getNumItems())
        deviceBox.setSelectedItemIndex (deviceIndex, juce::dontSendNotification);
}

void DeviceFeedbackOutputComponent::updateOutputList()
{
    const juce::ScopedValueSetter<bool> quiet (refreshing, true);
    outputBox.clear (juce::dontSendNotification);

    if (auto device = deviceAt (deviceIndex))
    {
        for (int i = 0; i < device->getNumOutputs(); ++i)
            if (auto* description = device->getOutput (i))
                outputBox.addItem (description->displayName, i + 1);

        // After a change from a device with 8 outputs to one with 4, an outputIndex of 6 selects
        // nothing.
        if (outputIndex >= 0 && outputIndex < outputBox.getNumItems())
            outputBox.setSelectedItemIndex (outputIndex, juce::dontSendNotification);
    }
}

void DeviceFeedbackOutputComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The listener also sits on deviceListTree, so changes of device properties arrive here too
    // and are dropped.
    if (node != outputTree)
        return;

    if (property == OutputIds::DeviceUniqueId)
    {
        deviceIndex = positionOf ((int) outputTree[property]);
        updateOutputList();
    }
    else if (property == OutputIds::Valid)
    {
        updateFromTree();
    }
}

void DeviceFeedbackOutputComponent::deviceListChanged (const juce::ValueTree& list)
{
    // Devices are found by their id in the list: positions move when one comes or goes.
    if (list == deviceListTree)
        updateFromTree();
}

void DeviceFeedbackOutputComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (refreshing || !outputTree.isValid())
        return;

    if (box == &deviceBox)
    {
        auto device = deviceAt (deviceBox.getSelectedItemIndex());

        if (device == nullptr)
            return;

        deviceIndex = deviceBox.getSelectedItemIndex();
        // DeviceUniqueId comes last, since writing it calls valueTreePropertyChanged at once,
        // which refills the output box while the node already holds the new type.
        outputTree.setProperty (OutputIds::DeviceIdentifier, device->getDeviceType().toString(), nullptr);
        outputTree.setProperty (OutputIds::DeviceUniqueId, device->getDeviceUniqueId(), nullptr);
        return;
    }

    if (box != &outputBox)
        return;

    const int position = outputBox.getSelectedItemIndex();

    if (position < 0)
    {
        outputIndex = -1;
        outputTree.setProperty (OutputIds::OutputIndex, -1, nullptr);
        outputTree.setProperty (OutputIds::OutputIdentifier, "NULL", nullptr);
        return;
    }

    auto device = deviceAt (deviceIndex);
    auto* description = device != nullptr ? device->getOutput (position) : nullptr;

    if (description == nullptr)
        return;

    outputIndex = position;

    if ((int) outputTree[OutputIds::OutputIndex] != position)
    {
        outputTree.setProperty (OutputIds::OutputIndex, position, nullptr);
        outputTree.setProperty (OutputIds::OutputIdentifier, description->outputId.toString(), nullptr);
        // The old value belonged to another output, so the new one starts at its default.
        outputTree.setProperty (OutputIds::OutputValue, description->defaultValue, nullptr);
        hideEditor();
        showEditor (description->getComponent());

        if (shownEditor != nullptr)
            shownEditor->setOutputTree (outputTree);
    }

    resized();
}

void DeviceFeedbackOutputComponent::resized()
{
    updateDeviceList();
    deviceBox.setBounds (110, 10, 150, 20);
    deviceLabel.setBounds (0, 10, 100, 20);
    outputBox.setBounds (110, 40, 150, 20);
    outputLabel.setBounds (0, 40, 100, 20);

    // The choosers take the top 70 px: a height of 200 leaves 130 for the editor, a height of 50
    // leaves 0 and not a negative size.
    if (shownEditor != nullptr)
        shownEditor->setBounds (0, 70, getWidth(), juce::jmax (0, getHeight() - 70));
}
