#pragma once

#include "devices/DeviceInputValue.h"

#include <juce_core/juce_core.h>

#include <array>

/** Lock-free ring of input values between exactly one producer thread and
    one consumer thread. Holds at most capacity - 1 values; a value pushed
    into a full ring is dropped. */
class DeviceInputValueFifo
{
public:
    static constexpr int capacity = 1024;

    DeviceInputValueFifo() = default;

    /** Producer thread. Returns false when the ring was full and the value dropped. */
    bool push (const DeviceInputValue& value) noexcept;

    /** Consumer thread. Copies the oldest value out; false when the ring is empty. */
    bool pop (DeviceInputValue& value) noexcept;

    int getNumReady() const noexcept { return fifo.getNumReady(); }

private:
    juce::AbstractFifo fifo{capacity};
    std::array<DeviceInputValue, capacity> slots{};

    JUCE_DECLARE_NON_COPYABLE (DeviceInputValueFifo)
};
