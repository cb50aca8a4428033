#pragma once

#include "devices/views/DeviceOutputComponent.h"
#include "ui/Labels.h"
#include "ui/ZarvinComboBox.h"

#include <memory>

/** The editor of one "DEVICEFEEDBACKOUTPUT" node: the user chooses one of
    the project's devices and one of its feedback outputs, and below the two
    choosers the device output's own editor, bound to the same node, edits
    the value to send. Refreshing never writes the node, except that a stored
    output found by its identifier at another position gets its "OutputIndex"
    corrected. Writes are not undoable. Message thread only. */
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
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ValueTree outputTree;
    juce::ValueTree deviceListTree;
    /** Set while the boxes are refilled, so their notices are not taken for the user's choices. */
    bool refreshing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceFeedbackOutputComponent)
};
