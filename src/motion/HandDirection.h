#pragma once

/** The pointing direction of a hand, as device inputs and listeners carry it (an int). */
namespace HandDirection
{
enum : int
{
    Forwards = 0,
    Backwards = 1,
    Left = 2,
    Right = 3,
    Up = 4,
    Down = 5,
    None = 6
};

constexpr int numDirections = 6;

constexpr bool isRealDirection (int direction) noexcept
{
    return direction >= Forwards && direction < numDirections;
}
} // namespace HandDirection
