#pragma once

#include "editors/sidebar/SidebarPanelComponentChild.h"

#include <functional>
#include <vector>

class Device;

/** The first column of the input selector: the project's devices. */
class DeviceListBoxModel : public juce::ListBoxModel, public juce::ChangeBroadcaster
{
public:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::String getTooltipForRow (int) override;

    int selectedRow = -1;
};

/** The second column: the input sets of the chosen device. */
class InputSetListBoxModel : public juce::ListBoxModel, public juce::ChangeBroadcaster
{
public:
    int getNumRows() override { return setNames.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::String getTooltipForRow (int) override;

    /** The device's input-set names; the selection is kept. */
    void setDevice (Device& device);
    void clear();

    int selectedRow = -1;
    juce::StringArray setNames;
};

/** The third column: the inputs of one input set, which can be dragged as a
    "DeviceInput" description. */
class InputListBoxModel : public juce::ListBoxModel
{
public:
    struct Row
    {
        juce::String text;
        int type = 0;
    };

    int getNumRows() override { return (int) rows.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override { selectedRowsChanged (row); }
    void deleteKeyPressed (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rowsToDescribe) override;
    juce::String getTooltipForRow (int) override;

    /** Shows the inputs of a set of the device. */
    void setInputSet (Device& device, int setIndex);
    void clear();

    /** The "DeviceInput" description of the selected row: void when nothing is selected. */
    juce::var describeSelectedInput() const;

    std::function<void (int)> onSelectionChanged;
    std::function<void (int)> onDeleteKey;
    int selectedRow = -1;
    int inputSetIndex = -1;
    int deviceIndex = -1;
    std::vector<Row> rows;
};

/** The "Device Inputs" panel: devices, input sets of the chosen device and
    inputs of the chosen set in three columns; an input is taken into a
    mapping by dragging it. Follows the device manager's "DEVICEMANGER"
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
