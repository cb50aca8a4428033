/*
 * Pins down how a RangeMapping turns an input into an output: clamping to the input range, linear
 * or curved scaling, and the results for empty, reversed or NaN ranges. A table of worked values
 * runs through make, which fills a fresh record per row; the other tests look at the derived
 * spans, ratio and warp, and at copies.
 */
#include "model/RangeMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct Case
{
    const char* name;
    float inMin, inMax, outMin, outMax, warpFactor, x, expected;
};

RangeMapping make (const Case& c)
{
    RangeMapping m;
    m.setInputMinimum (c.inMin);
    m.setInputMaximum (c.inMax);
    m.setOutputMinimum (c.outMin);
    m.setOutputMaximum (c.outMax);
    m.setWarpFactor (c.warpFactor);
    return m;
}

// The rows with factor 1 fit (e^(3x) - 1) / (e^3 - 1): x = 0.5 gives 3.4817 / 19.0855 = 0.1824,
// times 127 is 23.168. A falling range mirrors that curve, so 0.25 gives the rising value at 0.75,
// which is 56.4795.
const Case cases[] = {
    {"linear midpoint", 0, 1, 0, 127, 0, 0.5f, 63.5f},
    {"warp 1 at 0.25", 0, 1, 0, 127, 1, 0.25f, 7.4328f},
    {"warp 1 at 0.5", 0, 1, 0, 127, 1, 0.5f, 23.1680f},
    {"warp 1 at 1", 0, 1, 0, 127, 1, 1.0f, 127.0f},
    {"warp -1 at 0.5", 0, 1, 0, 127, -1, 0.5f, 103.8320f},
    {"falling linear", 0, 1, 127, 0, 0, 0.25f, 95.25f},
    {"falling warp 1 at 0", 0, 1, 127, 0, 1, 0.0f, 127.0f},
    {"falling warp 1 at 0.25", 0, 1, 127, 0, 1, 0.25f, 56.4795f},
    {"falling warp 1 at 1", 0, 1, 127, 0, 1, 1.0f, 0.0f},
    {"below input range clamps", 0.2f, 0.8f, 0, 10, 0, 0.0f, 0.0f},
    {"above input range clamps", 0.2f, 0.8f, 0, 10, 0, 5.0f, 10.0f},
    {"equal input ends give outputMin", 0.5f, 0.5f, 3, 9, 0, 0.7f, 3.0f},
    {"reversed input ends give outputMin", 0.8f, 0.2f, 3, 9, 0, 0.5f, 3.0f},
    {"equal output ends give outputMax", 0, 1, 4, 4, 0, 0.3f, 4.0f},
    {"warp 0.03 stays linear", 0, 1, 0, 127, 0.03f, 0.5f, 63.5f},
    {"warp -0.03 stays linear", 0, 1, 0, 127, -0.03f, 0.5f, 63.5f},
};
} // namespace

TEST (RangeMapping, WorkedValues)
{
    for (const auto& c : cases)
        EXPECT_NEAR (make (c).map (c.x), c.expected, 1.0e-3f) << c.name;
}

TEST (RangeMapping, NewRecordIsIdentity)
{
    RangeMapping m;
    EXPECT_FLOAT_EQ (m.map (0.3f), 0.3f);
    EXPECT_FLOAT_EQ (m.getRatio(), 1.0f);
    EXPECT_FLOAT_EQ (m.getWarp(), 0.0f);
}

TEST (RangeMapping, SpansAndRatioFollowEverySetter)
{
    RangeMapping m;
    m.setOutputMaximum (127.0f);
    m.setInputMinimum (0.5f);
    EXPECT_FLOAT_EQ (m.getInputSpan(), 0.5f);
    EXPECT_FLOAT_EQ (m.getOutputSpan(), 127.0f);
    EXPECT_FLOAT_EQ (m.getRatio(), 254.0f);

    // Both input ends are now 0.5, so the span is 0: the ratio becomes 1 instead of a division by
    // zero, and map gives outputMin.
    m.setInputMaximum (0.5f);
    EXPECT_FLOAT_EQ (m.getRatio(), 1.0f);
    EXPECT_FLOAT_EQ (m.map (0.9f), 0.0f);
}

TEST (RangeMapping, WarpJustAboveAThirtiethTakesTheCurve)
{
    // Factor 0.034 bends the midpoint to about 61.88, while the table's 0.03 still gives the
    // linear 63.5.
    Case c{"", 0, 1, 0, 127, 0.034f, 0.5f, 0};
    const float curved = make (c).map (0.5f);
    EXPECT_LT (curved, 63.5f);
    EXPECT_GT (curved, 60.0f);
}

TEST (RangeMapping, NaNInputEndGivesOutputMin)
{
    RangeMapping m;
    m.setOutputMinimum (2.0f);
    m.setInputMinimum (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (m.map (0.5f), 2.0f);
    // NaN compares unequal even to itself, so only isnan can check the ratio here.
    EXPECT_TRUE (std::isnan (m.getRatio()));
}

TEST (RangeMapping, CopiesCarryEveryField)
{
    Case c{"", 0, 1, 127, 0, 1, 0, 0};
    const RangeMapping original = make (c);
    RangeMapping copy (original);
    RangeMapping assigned;
    assigned = original;

    // At 0.25 a copy that lost the warp would give 95.25 instead of 56.4795.
    EXPECT_FLOAT_EQ (copy.map (0.25f), original.map (0.25f));
    EXPECT_FLOAT_EQ (assigned.map (0.25f), original.map (0.25f));
    EXPECT_FLOAT_EQ (copy.getWarp(), 3.0f);
}
