/*
 * Builds an input and turns each new value into a queue record that keeps that value after later
 * stores.
 */
#include "devices/DeviceInput.h"

DeviceInput::DeviceInput (const juce::String& inputName, const juce::String& inputDescription, int inputIndex,
                          int inputType, int setIndex)
    : name (inputName)
    , identifier (inputName)
    , description (inputDescription)
    , index (inputIndex)
    , type (inputType)
    , inputSetIndex (setIndex)
{
}

DeviceInputValue DeviceInput::store (float newValue) noexcept
{
    // Relaxed order is enough: the float publishes no other data.
    value.store (newValue, std::memory_order_relaxed);
    return {index, newValue, type};
}
