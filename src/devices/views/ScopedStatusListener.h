#pragma once

#include "devices/Device.h"

#include <memory>

/** Registers a view as a device's status listener for as long as it lives. It
    holds the device weakly: it never keeps a removed device alive, and it takes
    the listener off a device that is still there when the view goes. Message
    thread only; the device must be owned by a std::shared_ptr. */
class ScopedStatusListener
{
public:
    ScopedStatusListener (Device& device, Device::StatusListener& listener)
        : weakDevice (device.weak_from_this())
        , statusListener (listener)
    {
        device.addStatusListener (&statusListener);
    }

    ~ScopedStatusListener()
    {
        if (auto device = weakDevice.lock())
            device->removeStatusListener (&statusListener);
    }

private:
    std::weak_ptr<Device> weakDevice;
    Device::StatusListener& statusListener;

    JUCE_DECLARE_NON_COPYABLE (ScopedStatusListener)
};
