#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Device;

/** A window showing one device's diagnostics (connection statistics, data
    rate). It keeps the device alive while it is open, so that the statistics
    it draws stay valid, and closes itself as soon as the device leaves the
    project's device list (removed, converted or replaced). It deletes itself
    when closed; owners hold it through a SafePointer. Message thread only. */
class DeviceWindow : public juce::DialogWindow, private juce::ValueTree::Listener
{
public:
    static constexpr juce::uint32 backgroundColour = 0xffd3d3d3;

    /** Opens a window with the content, centred on the screen. */
    static DeviceWindow* show (Device& device, const juce::String& title, std::unique_ptr<juce::Component> content,
                               bool resizable);

    ~DeviceWindow() override;

    void closeButtonPressed() override;
    bool escapeKeyPressed() override;

    /** Closes (deletes) the window when its device is no longer in the list. */
    void checkDeviceStillThere();

private:
    DeviceWindow (Device& device, const juce::String& title);

    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { checkDeviceStillThere(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { checkDeviceStillThere(); }
    void valueTreeParentChanged (juce::ValueTree&) override { checkDeviceStillThere(); }
    void valueTreeRedirected (juce::ValueTree&) override { checkDeviceStillThere(); }
    void closeSoon();

    std::shared_ptr<Device> device;
    const int deviceUniqueId;
    juce::ValueTree deviceNode;
    juce::ValueTree deviceList;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceWindow)
};
