#pragma once

#include "devices/views/DeviceRemovalWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Device;

/** A window showing one device's diagnostics (connection statistics, data
    rate). It keeps the device alive while it is open, so that the statistics
    it draws stay valid, and closes itself as soon as the device leaves the
    project's device list (removed, converted or replaced). It deletes itself
    when closed; owners hold it through a SafePointer. Message thread only. */
class DeviceWindow : public juce::DialogWindow
{
public:
    static constexpr juce::uint32 backgroundColour = 0xffd3d3d3;

    /** Opens a window with the content, centred on the screen. */
    static DeviceWindow* show (Device& device, const juce::String& title, std::unique_ptr<juce::Component> content,
                               bool resizable);

    /** Opens a call-out box with the content pointing at the screen area; like
        the windows, it is dismissed as soon as the device leaves the list. */
    static juce::CallOutBox& launchCallOut (Device& device, std::unique_ptr<juce::Component> content,
                                            juce::Rectangle<int> screenArea);

    ~DeviceWindow() override;

    void closeButtonPressed() override;
    bool escapeKeyPressed() override;

private:
    DeviceWindow (Device& device, const juce::String& title);

    void closeSoon();

    std::shared_ptr<Device> device;
    DeviceRemovalWatcher watcher;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceWindow)
};
