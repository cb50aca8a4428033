#pragma once

#include "devices/DeviceInputValue.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** One named input of a device with its listeners.

    The listener list is changed and walked only on the "DeviceManager"
    thread; the value is written by the device's receive thread and may be
    read anywhere. */
class DeviceInput
{
public:
    /** Listens to the values of one input. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** "DeviceManager" thread, once per value of the input. */
        virtual void deviceInputReceived (int deviceUniqueId, const juce::String& identifier,
                                          const DeviceInputValue& value) = 0;

        /** "DeviceManager" thread, when the device is removed. */
        virtual void deviceInputRemoved (int deviceUniqueId) = 0;

        /** When a device rebuilt its input list. */
        virtual void deviceInputsChanged() = 0;
    };

    DeviceInput (const juce::String& inputName, const juce::String& inputDescription, int inputIndex, int inputType,
                 int setIndex);

    /** Stores the value and gives the record to queue for it. */
    DeviceInputValue store (float newValue) noexcept;

    float getValue() const noexcept { return value.load (std::memory_order_relaxed); }

    /** What views show: the description, or the name when it is empty. */
    const juce::String& getDisplayText() const noexcept { return description.isEmpty() ? name : description; }

    /** The input's identifier, the key of every lookup. */
    const juce::String name;
    /** The text handed to deviceInputReceived; the name unless a device changes it. */
    juce::String identifier;
    /** Display text; views show the name when it is empty. */
    juce::String description;
    juce::Array<Listener*> listeners;
    const int32_t index;
    std::atomic<float> value{0.0f};
    const int32_t type;
    /** Index of the input's set, -1 when it belongs to none. */
    const int32_t inputSetIndex;

private:
    JUCE_DECLARE_NON_COPYABLE (DeviceInput)
};
