#pragma once

#include "devices/Device.h"
#include "outputs/OutputDevice.h"

/** How device feedback outputs reach the devices: by default through the
    DeviceManager; each function a host's access (EngineHost::getFeedbackDeviceAccess)
    sets replaces its default (tests). Set before any output exists. */
struct FeedbackDeviceAccess
{
    /** The running device with the id, or null; "DeviceManager" thread. */
    std::function<std::shared_ptr<Device> (int deviceUniqueId)> findDevice;
    /** The project's "DEVICE" node with the id, or an invalid tree; message thread. */
    std::function<juce::ValueTree (int deviceUniqueId)> findDeviceNode;
    /** Runs a job on the "DeviceManager" thread. */
    std::function<void (std::function<void()>)> callOnDeviceThread;
};

/** The output of a "DEVICEFEEDBACKOUTPUT" node: hands each value, with the
    setting the editor stored ("OutputValue"), to one feedback output of one
    input device (a glove's LED colour, its vibration motor ...).
    "Valid" tells the editors whether the device is still in the project.

    Threads: sendValue on the "DeviceManager" thread; everything else on the
    message thread. The device tells a small listener object of its removal
    on the "DeviceManager" thread; that object outlives this output until the
    device has let go of it. */
class DeviceFeedbackOutputDevice : public OutputDevice
{
public:
    explicit DeviceFeedbackOutputDevice (const juce::ValueTree& node);
    ~DeviceFeedbackOutputDevice() override;

    void sendValue (float value) override;

    int getDeviceUniqueId() const noexcept { return deviceUniqueId.load(); }
    bool isDeviceMissing() const noexcept { return deviceMissing.load(); }

    /** Sets "Valid" from whether the project still has the device. */
    void updateValidity();

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

protected:
    void rebuildFromTree() override;

private:
    class RemovalListener;

    void listenToDevice (int newDeviceUniqueId);
    void stopListening();

    std::atomic<int> deviceUniqueId{-1};
    juce::SpinLock settingsLock; // the DeviceManager thread copies these three
    juce::Identifier deviceIdentifier, outputIdentifier;
    juce::var outputValue;
    std::atomic<bool> deviceMissing{false};
    std::shared_ptr<RemovalListener> removalListener;
    int listenedDeviceId = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceFeedbackOutputDevice)
};
