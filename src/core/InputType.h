#pragma once

#include <cstdint>

/** The kind of a device input and of the value it carries. The numbers are
    stored in project files and travel in every queued input value. */
enum class InputType : int32_t
{
    event = 1,        // strength 0..1
    qualifier = 2,    // 0 or 1
    movement = 3,     // float 0..1
    qualifierSet = 4, // index of the active item
};

constexpr int32_t toInt (InputType type) noexcept
{
    return static_cast<int32_t> (type);
}

constexpr bool isInputType (int32_t value) noexcept
{
    return value >= toInt (InputType::event) && value <= toInt (InputType::qualifierSet);
}

/** The name an input kind is shown under; "NAME ERROR" for a number that is no kind. */
constexpr const char* getInputTypeName (int32_t value) noexcept
{
    switch (value)
    {
        case toInt (InputType::event):
            return "Event";
        case toInt (InputType::qualifier):
            return "Qualifier";
        case toInt (InputType::movement):
            return "Movement";
        case toInt (InputType::qualifierSet):
            return "Qualifier Set";
        default:
            return "NAME ERROR";
    }
}
