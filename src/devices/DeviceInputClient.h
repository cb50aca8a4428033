#pragma once

#include "devices/DeviceInput.h"
#include "devices/DeviceInputValueFifo.h"

#include <juce_events/juce_events.h>

#include <memory>

class DeviceInputMessageThreadReceiver;

/** Carries one view's input values from the "DeviceManager" thread to the
    message thread: it listens to inputs there, queues each value, and hands
    them to its owner from a 41 ms timer, one call per value.

    Threads: deviceInputReceived on the "DeviceManager" thread; the owner,
    the timer and the delivery on the message thread. Made with make_shared
    by its receiver; the device-thread job that detaches it releases it. */
class DeviceInputClient : public DeviceInput::Listener,
                          private juce::Timer,
                          public std::enable_shared_from_this<DeviceInputClient>
{
public:
    static constexpr int deliveryIntervalMs = 41;

    DeviceInputClient() = default;
    ~DeviceInputClient() override;

    void deviceInputReceived (int deviceUniqueId, const juce::String& identifier,
                              const DeviceInputValue& value) override;
    void deviceInputRemoved (int) override {}
    void deviceInputsChanged() override {}

    /** Message thread. */
    void setOwner (DeviceInputMessageThreadReceiver* newOwner) noexcept { owner = newOwner; }
    DeviceInputMessageThreadReceiver* getOwner() const noexcept { return owner; }
    void startDelivery() { startTimer (deliveryIntervalMs); }
    void stopDelivery() { stopTimer(); }

    /** Message thread: hands every queued value to the owner, as the timer does. */
    void deliverQueuedValues();

private:
    void timerCallback() override { deliverQueuedValues(); }

    DeviceInputMessageThreadReceiver* owner = nullptr;
    DeviceInputValueFifo clientQueue;

    JUCE_DECLARE_NON_COPYABLE (DeviceInputClient)
};
