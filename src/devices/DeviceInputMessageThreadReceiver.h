#pragma once

#include "devices/Device.h"
#include "devices/DeviceInputClient.h"

#include <memory>
#include <unordered_map>

/** Base of every view that shows live input values of one device. Values
    arrive on the message thread every 41 ms, one call per value, by the
    input's kind. Message thread only. */
class DeviceInputMessageThreadReceiver
{
public:
    explicit DeviceInputMessageThreadReceiver (Device& device);

    /** Stops delivery and detaches the client on the "DeviceManager" thread,
        which then releases it; nothing reaches this object afterwards. */
    virtual ~DeviceInputMessageThreadReceiver();

    virtual void movementInputChanged (const juce::String& inputId, float value) = 0;
    virtual void eventInputTriggered (const juce::String& inputId, float strength) = 0;
    virtual void qualifierInputChanged (const juce::String& inputId, int state) = 0;
    virtual void qualifierSetInputChanged (const juce::String& inputId, int memberIndex) {}
    /** After stopListeningToAllInputs has taken effect. */
    virtual void inputListeningStopped() {}

    void startListening();
    void stopListening();

    /** Listens to an input of the device (added on the "DeviceManager" thread). */
    void listenToInput (const juce::Identifier& inputId);

    /** Stops listening to every input; inputListeningStopped follows on the message thread. */
    void stopListeningToAllInputs();

    /** The identifier recorded for an input index; empty when never recorded. */
    juce::String getInputName (int inputIndex) const;

    int getReceiverDeviceId() const noexcept { return receiverDeviceId; }

private:
    int receiverDeviceId;
    std::shared_ptr<DeviceInputClient> client;
    std::unordered_map<int, juce::String> inputNames;

    JUCE_DECLARE_NON_COPYABLE (DeviceInputMessageThreadReceiver)
};
