#pragma once

#include "devices/views/DeviceOutputComponent.h"
#include "ui/Labels.h"
#include "ui/ZarvinComboBox.h"

#include <memory>

class Device;

/** The editor of one "DEVICEFEEDBACKOUTPUT" node: the user chooses one of
    the project's devices and one of its feedback outputs, and below the two
    choosers the device output's own editor, bound to the same node, edits
    the value to send. Refreshing never writes the node, except that a stored
    output found by its identifier at another position gets its "OutputIndex"
    corrected. The chosen device is found by its id in the device list, so a
    device coming or going elsewhere in the list leaves the choice as it is.
    Writes are not undoable. Message thread only. */
class DeviceFeedbackOutputComponent : public juce::Component,
                                      private juce::ValueTree::Listener,
                                      private juce::ComboBox::Listener
{
public:
    DeviceFeedbackOutputComponent();
    ~DeviceFeedbackOutputComponent() override;

    void setOutputTree (const juce::ValueTree& node);
    void updateFromTree();
    void updateDeviceList();
    void updateOutputList();

    void resized() override;

    int outputIndex = 0;
    int deviceIndex = -1;
    PanelLabel deviceLabel, outputLabel;
    ZarvinComboBox deviceBox, outputBox;
    std::shared_ptr<DeviceOutputComponent> shownEditor;

private:
    void showEditor (std::shared_ptr<DeviceOutputComponent> editor);
    void hideEditor();
    /** The device of the list's node at this position while it is in the list and not removed; null otherwise. */
    std::shared_ptr<Device> deviceAt (int position) const;
    /** The position in the device list of the node with this id; -1 when none has it. */
    int positionOf (int deviceUniqueId) const;
    void deviceListChanged (const juce::ValueTree& list);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override { deviceListChanged (parent); }
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override { deviceListChanged (parent); }
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override { deviceListChanged (parent); }
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ValueTree outputTree;
    juce::ValueTree deviceListTree;
    /** Set while the boxes are refilled, so their notices are not taken for the user's choices. */
    bool refreshing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceFeedbackOutputComponent)
};
