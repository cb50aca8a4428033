#include "model/SignalHistory.h"

SignalHistory& SignalHistory::getInstance() noexcept
{
    static SignalHistory instance;
    return instance;
}

void SignalHistory::push (float value) noexcept
{
    values[(std::size_t) writeIndex] = value;
    writeIndex = (writeIndex + 1) % size;
}

void SignalHistory::clear() noexcept
{
    values.fill (0.0f);
}

float SignalHistory::getValue (int index) const noexcept
{
    return index >= 0 && index < size ? values[(std::size_t) index] : 0.0f;
}
