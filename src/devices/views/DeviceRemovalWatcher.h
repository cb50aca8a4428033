#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class Device;

/** Tells once when a device leaves the project's device list (removed,
    converted or replaced), so that the windows a device's views open close
    with it. Watches the device list's tree; message thread only. */
class DeviceRemovalWatcher : private juce::ValueTree::Listener
{
public:
    DeviceRemovalWatcher (const Device& device, std::function<void()> onDeviceGone);
    ~DeviceRemovalWatcher() override;

    /** Whether the device is no longer the live device of its node in the list. */
    bool isDeviceGone() const;

    /** Calls back (once) when the device has gone. */
    void check();

private:
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { check(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { check(); }
    void valueTreeParentChanged (juce::ValueTree&) override { check(); }
    void valueTreeRedirected (juce::ValueTree&) override { check(); }

    const int deviceUniqueId;
    juce::ValueTree deviceNode;
    juce::ValueTree deviceList;
    std::function<void()> onDeviceGone;
    bool told = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceRemovalWatcher)
};
