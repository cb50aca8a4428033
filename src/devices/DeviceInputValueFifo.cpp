/*
 * Copies one value in or out per call; the scope object claims the slot, and its destructor moves
 * the ring's position afterwards, so the other thread never meets a half-copied value.
 */
#include "devices/DeviceInputValueFifo.h"

bool DeviceInputValueFifo::push (const DeviceInputValue& value) noexcept
{
    const auto scope = fifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;

    slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = value;
    return true;
}

bool DeviceInputValueFifo::pop (DeviceInputValue& value) noexcept
{
    const auto scope = fifo.read (1);

    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;

    value = slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    return true;
}
