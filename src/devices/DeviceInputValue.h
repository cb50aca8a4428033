#pragma once

#include "core/InputType.h"

#include <cstdint>

/** One queued input value. Integer values (qualifier states, set indexes)
    travel as floats; receivers that want an integer truncate toward zero. */
struct DeviceInputValue
{
    int32_t inputIndex = 0;
    float value = 0.0f;
    int32_t type = toInt (InputType::movement);
};

static_assert (sizeof (DeviceInputValue) == 12, "one queued value is 12 bytes");
