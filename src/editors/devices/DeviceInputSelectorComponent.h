#pragma once

#include "devices/views/DeviceInputListBoxModels.h"
#include "editors/sidebar/SidebarPanelComponentChild.h"

/** The "Device Inputs" panel: devices, input sets of the chosen device and
    inputs of the chosen set in three columns; an input is taken into a
    mapping by dragging it, or by double-clicking it while a mapping input's
    page is shown. Follows the device manager's "DEVICEMANGER"
    node. Message thread only. */
class DeviceInputSelectorComponent : public SidebarPanelComponentChild,
                                     private juce::ChangeListener,
                                     public juce::DragAndDropContainer,
                                     private juce::ValueTree::Listener,
                                     public juce::SettableTooltipClient
{
public:
    DeviceInputSelectorComponent();
    ~DeviceInputSelectorComponent() override;

    juce::String getTitle() override { return "Device Inputs"; }
    void paint (juce::Graphics&) override;
    void resized() override;

    void refreshInputSets();
    void refreshInputs();

    juce::ListBox& getDeviceList() noexcept { return deviceList; }
    juce::ListBox& getInputSetList() noexcept { return inputSetList; }
    juce::ListBox& getInputList() noexcept { return inputList; }
    InputSetListBoxModel& getInputSetModel() noexcept { return inputSetModel; }
    InputListBoxModel& getInputModel() noexcept { return inputModel; }

    /** Whether a drag description is a "DeviceInput" one a receiver takes. */
    static bool isDeviceInputDescription (const juce::var& description);

private:
    /** Hands the chosen input to the mapping input page on show, as a drop on its combination would. */
    void addChosenInputToShownMappingInput();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    juce::ListBox deviceList, inputSetList, inputList;
    DeviceListBoxModel deviceModel;
    InputSetListBoxModel inputSetModel;
    InputListBoxModel inputModel;
    juce::ValueTree devicesNode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceInputSelectorComponent)
};
