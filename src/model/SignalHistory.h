#pragma once

#include <array>
#include <cstddef>

/** The last 300 range-mapped Movement values of the current mapping input,
    drawn by the mapping-input editor. One program-wide instance
    (getInstance). Message thread only. */
class SignalHistory
{
public:
    static constexpr int size = 300;

    static SignalHistory& getInstance() noexcept;

    /** Stores the value at the write index and moves the index on, wrapping at size. */
    void push (float value) noexcept;

    /** Sets every value to 0; the write index stays. */
    void clear() noexcept;

    float getValue (int index) const noexcept;
    int getWriteIndex() const noexcept { return writeIndex; }

private:
    int writeIndex = 0;
    std::array<float, size> values{};
};
