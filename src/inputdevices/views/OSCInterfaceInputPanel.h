#pragma once

#include "devices/views/DeviceInputListBoxModels.h"
#include "ui/PropertiesPanelComponent.h"

#include <functional>

class Device;

/** The "Inputs" panel of the OSC device's inspector: the device's input sets
    on the left, the inputs of the chosen set on the right. Choosing an input
    reports its "OSCINPUT" node (a Qualifier Set's item reports its set); the
    Delete key removes the input's node. Follows the device list, so every
    rebuild of the device's inputs shows at once. Holds the device's id and
    node, never the device. Message thread only. */
class OSCInterfaceInputPanel : public InspectorPanelComponent,
                               private juce::ValueTree::Listener,
                               private juce::ChangeListener,
                               public juce::DragAndDropContainer
{
public:
    explicit OSCInterfaceInputPanel (Device& device);
    ~OSCInterfaceInputPanel() override;

    void refreshInputSets();
    void refreshInputs();
    juce::ValueTree getInputNodeForRow (int row) const;
    void removeInputAtRow (int row);
    juce::ValueTree getSelectedInput() const { return selectedInput; }

    juce::ListBox& getInputSetList() noexcept { return inputSetList; }
    juce::ListBox& getInputList() noexcept { return inputList; }
    const InputListBoxModel& getInputModel() const noexcept { return inputModel; }

    std::function<void (const juce::ValueTree&)> onInputSelected;

    void paintContent (juce::Graphics&, juce::Rectangle<int>) override {}
    void resizeContent (juce::Rectangle<int> contentArea) override;
    int getPanelWidth() override { return 300; }

private:
    std::shared_ptr<Device> findDevice() const;
    void inputRowSelected (int row);

    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshInputs(); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { refreshInputSets(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    juce::ValueTree deviceNode;
    const int deviceUniqueId;
    juce::ValueTree deviceListNode;
    juce::ListBox inputSetList, inputList;
    InputSetListBoxModel inputSetModel;
    InputListBoxModel inputModel;
    juce::ValueTree selectedInput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCInterfaceInputPanel)
};
