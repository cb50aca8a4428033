/*
 * Looks up display names for input type numbers, valid ones, their out-of-range neighbours and
 * both integer extremes, and repeats one lookup at compile time.
 */
#include "core/InputType.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>

TEST (InputType, DisplayNames)
{
    const struct
    {
        int32_t value;
        const char* name;
    } cases[] = {
        {1, "Event"},      {2, "Qualifier"},   {3, "Movement"},           {4, "Qualifier Set"},      {0, "NAME ERROR"},
        {5, "NAME ERROR"}, {-1, "NAME ERROR"}, {INT32_MIN, "NAME ERROR"}, {INT32_MAX, "NAME ERROR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (std::string (getInputTypeName (c.value)), c.name) << c.value;
}

// Stops compiling if getInputTypeName or toInt is no longer constexpr.
static_assert (std::string_view (getInputTypeName (toInt (InputType::qualifierSet))) == "Qualifier Set");
