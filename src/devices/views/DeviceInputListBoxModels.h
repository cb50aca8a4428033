#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class Device;

/** The devices of the project, one row per "DEVICE" node (the input
    selector's first column). A row's device is found by the node's
    DeviceUniqueId, so a node without a device moves no other row's device. */
class DeviceListBoxModel : public juce::ListBoxModel, public juce::ChangeBroadcaster
{
public:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::String getTooltipForRow (int) override;

    /** The device of a row: the one named by the row's node while it is in
        the device list and not removed; null otherwise. */
    static std::shared_ptr<Device> getDeviceOfRow (int row);
    /** The device manager's "DEVICEMANGER" node; invalid without a device manager. */
    static juce::ValueTree getDeviceListNode();

    int selectedRow = -1;
};

/** The input sets of one device (the input selector's second column). */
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

/** The inputs of one input set of a device (the input selector's third column), which can be dragged as a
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
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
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
    /** Called with the row a double-click chose. */
    std::function<void (int)> onDoubleClick;
    int selectedRow = -1;
    int inputSetIndex = -1;
    /** The device whose inputs are shown; -1 for none. */
    int deviceUniqueId = -1;
    std::vector<Row> rows;
};
