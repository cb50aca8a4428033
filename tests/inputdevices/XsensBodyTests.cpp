// What one frame says about the body: positions relative to the hips in the
// hips' frame, the head and hand angles, the hands' distance and the posture
// features, against a reference written in double precision.

#include "inputdevices/XsensBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using XsensBody::Pose;

// Checks the body pose by working each frame out twice: Pose::update does it from the segment
// records in single precision, reference does it in double, and expectMatchesReference compares
// the two. The formulas use fixed indices: 0 is the hips, 9 the neck, 10 the head, 15 and 16 the
// left and right lower arms, 17 and 18 the hands. Most tests take standingBody, overwrite a few
// records, update a pose and compare it with the same records. Values worked out by hand stand
// beside this, so that a mistake made in both versions would still show.
constexpr double degrees = 57.29577951308232;

// A quaternion in double precision. The default is the identity, with w = 1, and not all zeros.
struct Q
{
    double x = 0, y = 0, z = 0, w = 1;
};

// The Hamilton product, in which the order counts: x times y gives z, while y times x gives -z.
Q mul (const Q& a, const Q& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// This is the inverse for unit quaternions only. Nothing here normalises, so a longer quaternion
// also scales what it turns.
Q conj (const Q& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

// Decodes with the same toQuaternion as the product code, so both sides start from equally rounded
// inputs and the comparison is about the formulas.
Q of (const XsensHalfQuaternion& h)
{
    const auto f = h.toQuaternion();
    return {f.x, f.y, f.z, f.w};
}

/** conj(r) (v, 0) r */
std::array<double, 3> turn (const Q& r, const std::array<double, 3>& v)
{
    // Turns v backwards by r and scales it by r's squared length. With r a turn of 90° about y,
    // (1, 0, 0) becomes (0, 0, 1); with r = (0, 0, 2, 2) the result is 8 times as long.
    const auto t = mul (mul (conj (r), Q{v[0], v[1], v[2], 0}), r);
    return {t.x, t.y, t.z};
}

double eulerY (const Q& q)
{
    const double t = q.x * q.y + q.z * q.w;
    // At a pole both arguments of the general formula can vanish: for (0.5, 0.5, 0.5, 0.5) it
    // would be atan2 (0, 0) = 0, while this branch gives 90. A NaN fails both tests and comes out
    // of the general formula as NaN.
    if (t == 0.5)
        return 2 * std::atan2 (q.x, q.w) * degrees;
    if (t == -0.5)
        return -2 * std::atan2 (q.x, q.w) * degrees;
    return std::atan2 (2 * q.y * q.w - 2 * q.x * q.z, 1 - 2 * q.y * q.y - 2 * q.z * q.z) * degrees;
}

struct Expected
{
    std::array<std::array<double, 3>, 23> positions{};
    double headAngle = 0, handsDistance = 0, leftHandAngle = 0, rightHandAngle = 0;
    double scale = 1; // of the positions' products, for rounding in single precision
};

/** The body formulas, written out again in double precision. */
Expected reference (const XsensSegmentRecord* records)
{
    Expected e;
    const Q h = of (records[0].orientation);
    // The tolerance grows with the squared length of the hips' quaternion, by which the positions
    // are scaled. A unit one gives 10, (0, 0, 2, 2) gives 80. With NaN the comparison inside max
    // is false and 1 remains.
    e.scale = std::max (1.0, (h.x * h.x + h.y * h.y + h.z * h.z + h.w * h.w) * 10);
    // Starts at 1, so the hips stay at zero even when their orientation is infinite or NaN.
    for (int k = 1; k < 23; ++k)
    {
        const std::array<double, 3> d{(double) records[k].position[0] - records[0].position[0],
                                      (double) records[k].position[1] - records[0].position[1],
                                      (double) records[k].position[2] - records[0].position[2]};
        const auto v = turn (h, d);
        // Y is negated after the turn, not before; swapping the two would give another result as
        // soon as the hips are turned.
        e.positions[(size_t) k] = {v[0], -v[1], v[2]};
    }

    const auto& n = e.positions[9];
    // The neck's orientation as seen from the hips. It is used both for the head angle and for
    // placing the head.
    const Q r = mul (conj (h), of (records[9].orientation));
    // Zero degrees gives 10 / 90 = 0.111. A neck turned by 60° about y counts as -60 because of
    // the conjugate, and gives -50 / 90 = -0.556.
    e.headAngle = (eulerY (conj (r)) + 10) / 90;
    // Replaces what the loop put there, so the head's own record has no influence. The whole neck
    // position is turned, not just the 0.1 offset.
    e.positions[10] = turn (r, {n[0], n[1] - 0.1, n[2]});

    // A signed difference along x, right minus left, and not the length between the hands: it goes
    // negative when they cross.
    e.handsDistance = e.positions[18][0] - e.positions[17][0];
    // A hand in line with its lower arm gives 0.5; turned by +90° about y it gives 0, by -90° it
    // gives 1.
    e.leftHandAngle = (90 - eulerY (mul (conj (of (records[15].orientation)), of (records[17].orientation)))) / 180;
    e.rightHandAngle = (90 - eulerY (mul (conj (of (records[16].orientation)), of (records[18].orientation)))) / 180;
    return e;
}

// NaN and infinity are handled apart, because a difference with them is no usable number.
// Otherwise the tolerance is relative for large values: 0.0001 for an expected 0.2, but 0.005 for
// 50.
void expectClose (float actual, double expected, const char* what, double scale = 1)
{
    SCOPED_TRACE (what);
    if (std::isnan (expected))
        EXPECT_TRUE (std::isnan (actual)) << actual;
    else if (std::isinf (expected))
        EXPECT_EQ ((double) actual, expected);
    else
        EXPECT_NEAR (actual, expected, 1.0e-4 * std::max (scale, std::abs (expected)));
}

// The records must be the very ones the pose was updated from. The hands' distance takes the
// positions' scale, being a difference of two of them.
void expectMatchesReference (const Pose& pose, const XsensSegmentRecord* records)
{
    const auto e = reference (records);
    for (size_t k = 0; k < 23; ++k)
    {
        SCOPED_TRACE (XsensBody::segmentNames[k]);
        expectClose (pose.positions[k].x, e.positions[k][0], "x", e.scale);
        expectClose (pose.positions[k].y, e.positions[k][1], "y", e.scale);
        expectClose (pose.positions[k].z, e.positions[k][2], "z", e.scale);
    }
    expectClose (pose.headAngle, e.headAngle, "HeadAngle");
    expectClose (pose.handsDistance, e.handsDistance, "HandsDistance", e.scale);
    expectClose (pose.leftHandAngle, e.leftHandAngle, "LeftHandAngle");
    expectClose (pose.rightHandAngle, e.rightHandAngle, "RightHandAngle");
}

/** A frame of a standing body: a position per segment, all orientations identity. */
std::array<XsensSegmentRecord, 23> standingBody()
{
    std::array<XsensSegmentRecord, 23> records{};
    for (size_t k = 0; k < records.size(); ++k)
    {
        // X repeats after five segments, but y and z rise with the index, so no two segments share
        // a position and a mixed-up index shows.
        records[k].position[0] = 0.25f + 0.1f * float (k % 5);
        records[k].position[1] = 1.0f + 0.05f * float (k);
        records[k].position[2] = -0.5f + 0.02f * float (k);
    }
    return records;
}

// Half precision keeps about three decimal digits, which is why tests with turned segments allow
// errors near 0.001.
XsensHalfQuaternion half (float x, float y, float z, float w)
{
    return XsensQuaternion{x, y, z, w}.toHalf();
}
} // namespace

TEST (XsensBody, SegmentNamesAreTheTwentyFourInIndexOrder)
{
    EXPECT_STREQ (XsensBody::segmentNames[0], "Hips");
    EXPECT_STREQ (XsensBody::segmentNames[10], "Head");
    EXPECT_STREQ (XsensBody::segmentNames[16], "RightLowerArm");
    EXPECT_STREQ (XsensBody::segmentNames[22], "RightEye");
    EXPECT_STREQ (XsensBody::segmentNames[23], "Jaw");
    // Three floats a segment: 6 segments for the lower body and 10 for the upper.
    EXPECT_EQ (XsensBody::numLowerBodyFeatures, 18);
    EXPECT_EQ (XsensBody::numUpperBodyFeatures, 30);
}

TEST (XsensBody, IdentityOrientationsGiveOffsetsFromTheHipsWithYNegated)
{
    const auto records = standingBody();
    Pose pose;
    pose.update (records.data());

    for (size_t k = 0; k < 23; ++k)
    {
        // The head is derived from the neck and not from its own record, so it is checked
        // separately below.
        if (k == 10)
            continue;
        SCOPED_TRACE (k);
        EXPECT_FLOAT_EQ (pose.positions[k].x, records[k].position[0] - records[0].position[0]);
        EXPECT_FLOAT_EQ (pose.positions[k].y, -(records[k].position[1] - records[0].position[1]));
        EXPECT_FLOAT_EQ (pose.positions[k].z, records[k].position[2] - records[0].position[2]);
    }

    // The head is the neck, 0.1 lower in y.
    EXPECT_FLOAT_EQ (pose.positions[10].x, pose.positions[9].x);
    // The neck's y is negated already: its record is 0.45 above the hips, so the pose has -0.45
    // there and -0.55 for the head.
    EXPECT_FLOAT_EQ (pose.positions[10].y, pose.positions[9].y - 0.1f);
    EXPECT_FLOAT_EQ (pose.positions[10].z, pose.positions[9].z);

    EXPECT_FLOAT_EQ (pose.headAngle, 10.0f / 90.0f);
    EXPECT_FLOAT_EQ (pose.leftHandAngle, 0.5f);
    EXPECT_FLOAT_EQ (pose.rightHandAngle, 0.5f);
    EXPECT_FLOAT_EQ (pose.handsDistance, pose.positions[18].x - pose.positions[17].x);
    expectMatchesReference (pose, records.data());
}

TEST (XsensBody, EveryPositionAtTheHipsLeavesOnlyTheHeadOffset)
{
    std::array<XsensSegmentRecord, 23> records{};
    for (auto& r : records)
    {
        r.position[0] = 3.0f;
        r.position[1] = -2.0f;
        r.position[2] = 1.0f;
    }
    records[9].orientation = half (0.0f, 0.0f, 0.38268343f, 0.9238795f); // neck turned 45° about z

    Pose pose;
    pose.update (records.data());

    for (size_t k = 0; k < 23; ++k)
    {
        if (k == 10)
            continue;
        // Exact equality holds because equal positions subtract to exactly zero, and a zero
        // negated to -0 still compares equal to 0.
        EXPECT_EQ (pose.positions[k].x, 0.0f) << k;
        EXPECT_EQ (pose.positions[k].y, 0.0f) << k;
        EXPECT_EQ (pose.positions[k].z, 0.0f) << k;
    }

    // (0, -0.1, 0) turned back by 45° about z.
    EXPECT_NEAR (pose.positions[10].x, -0.1f * std::sin (0.785398f), 1.0e-3f);
    EXPECT_NEAR (pose.positions[10].y, -0.1f * std::cos (0.785398f), 1.0e-3f);
    EXPECT_NEAR (pose.positions[10].z, 0.0f, 1.0e-6f);
    expectMatchesReference (pose, records.data());
}

TEST (XsensBody, HipsTurnedAboutYTurnTheOffsetsBack)
{
    auto records = standingBody();
    records[0].orientation = half (0.0f, 0.70710677f, 0.0f, 0.70710677f); // 90° about y
    records[17].position[0] = records[0].position[0] + 1.0f;              // left hand 1 along +x
    records[17].position[1] = records[0].position[1];
    records[17].position[2] = records[0].position[2];

    Pose pose;
    pose.update (records.data());

    EXPECT_NEAR (pose.positions[17].x, 0.0f, 1.0e-3f);
    EXPECT_NEAR (pose.positions[17].y, 0.0f, 1.0e-3f);
    EXPECT_NEAR (pose.positions[17].z, 1.0f, 1.0e-3f);
    expectMatchesReference (pose, records.data());
}

TEST (XsensBody, AnglesAndPositionsFollowTheFormulasForTurnedSegments)
{
    struct Case
    {
        const char* what;
        // The fields follow the arm, lower arm before hand, and not the record indices, so the
        // assignments in the loop go 15, 17, 16, 18.
        XsensHalfQuaternion hips, neck, leftLowerArm, leftHand, rightLowerArm, rightHand;
    };
    const auto identity = XsensHalfQuaternion{};
    const Case cases[] = {
        {"neck bowed", identity, half (0.2588190f, 0.0f, 0.0f, 0.9659258f), identity, identity, identity, identity},
        {"neck turned about y", identity, half (0.0f, 0.5f, 0.0f, 0.8660254f), identity, identity, identity, identity},
        {"hips and neck turned", half (0.0f, 0.38268343f, 0.0f, 0.9238795f), half (0.1f, 0.6f, 0.2f, 0.7681146f),
         identity, identity, identity, identity},
        {"hands bent", identity, identity, half (0.0f, 0.0f, 0.0f, 1.0f), half (0.0f, 0.2588190f, 0.0f, 0.9659258f),
         half (0.0f, -0.5f, 0.0f, 0.8660254f), half (0.1f, 0.1f, 0.1f, 0.9848858f)},
        {"unnormalised hips", half (0.0f, 0.0f, 2.0f, 2.0f), identity, identity, identity, identity, identity},
        {"everything turned", half (0.3f, -0.2f, 0.1f, 0.9273618f), half (-0.4f, 0.1f, 0.3f, 0.8602325f),
         half (0.5f, 0.5f, 0.5f, 0.5f), half (0.0f, 0.0f, 0.70710677f, 0.70710677f),
         half (0.70710677f, 0.0f, 0.0f, 0.70710677f), half (-0.5f, 0.5f, -0.5f, 0.5f)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto records = standingBody();
        records[0].orientation = c.hips;
        records[9].orientation = c.neck;
        records[15].orientation = c.leftLowerArm;
        records[17].orientation = c.leftHand;
        records[16].orientation = c.rightLowerArm;
        records[18].orientation = c.rightHand;

        Pose pose;
        pose.update (records.data());
        expectMatchesReference (pose, records.data());
    }
}

TEST (XsensBody, HalfFloatEdgeValuesPassThroughTheFormulas)
{
    struct Case
    {
        const char* what;
        uint16_t hipsComponent; // written into the hips' x and w
        uint16_t handComponent; // written into the left hand's y
    };
    const Case cases[] = {
        {"zero", 0x0000, 0x0000},    {"negative zero", 0x8000, 0x8000}, {"subnormal", 0x0001, 0x03ff},
        {"largest", 0x7bff, 0xfbff}, {"infinity", 0x7c00, 0xfc00},      {"NaN", 0x7e00, 0x7e00},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto records = standingBody();
        // With x and w both set, the special value enters the squared length as well as the
        // products that turn the positions.
        records[0].orientation = {c.hipsComponent, 0, 0, c.hipsComponent};
        records[17].orientation = {0, c.handComponent, 0, 0x3c00};

        Pose pose;
        pose.update (records.data());
        expectMatchesReference (pose, records.data());

        // The hips themselves are always at the origin.
        EXPECT_EQ (pose.positions[0].x, 0.0f);
        EXPECT_EQ (pose.positions[0].y, 0.0f);
        EXPECT_EQ (pose.positions[0].z, 0.0f);
        const auto stored = pose.hipsOrientation, decoded = records[0].orientation.toQuaternion();
        // Compares bits, since NaN is unequal to itself and -0 equals 0 under ==. The pose must
        // keep the hips' orientation as decoded, without normalising it.
        EXPECT_EQ (std::memcmp (&stored, &decoded, sizeof stored), 0);
    }
}

TEST (XsensBody, EulerAnglesTestThePolesByExactEquality)
{
    using XsensBody::quaternionToEulerDegrees;

    // x·y + z·w exactly 0.5: x = 0, y = 2 atan2(x, w), z = 90.
    const XsensQuaternion pole{0.5f, 0.5f, 0.5f, 0.5f};
    auto e = quaternionToEulerDegrees (pole);
    EXPECT_EQ (e.x, 0.0f);
    EXPECT_FLOAT_EQ (e.y, 2.0f * std::atan2 (0.5f, 0.5f) * 57.295776f);
    EXPECT_FLOAT_EQ (e.z, 90.0f);

    // Here x·y + z·w is exactly -0.5. The expected y is -2 * 135 = -270 degrees, so the result is
    // not wrapped into ±180.
    const XsensQuaternion otherPole{0.5f, -0.5f, 0.5f, -0.5f};
    e = quaternionToEulerDegrees (otherPole);
    EXPECT_EQ (e.x, 0.0f);
    EXPECT_FLOAT_EQ (e.y, -2.0f * std::atan2 (0.5f, -0.5f) * 57.295776f);
    EXPECT_FLOAT_EQ (e.z, -90.0f);

    // Just off the pole the general formula applies.
    const XsensQuaternion near{0.5f, 0.49f, 0.5f, 0.5f};
    e = quaternionToEulerDegrees (near);
    // The sum is 0.245 + 0.25 = 0.495. The general formula gives about -27° for y, where the
    // pole's would give 90, so a pole test with a tolerance would show up here.
    const float t = near.x * near.y + near.z * near.w;
    ASSERT_NE (t, 0.5f);
    EXPECT_FLOAT_EQ (
        e.y, std::atan2 (2 * near.y * near.w - 2 * near.x * near.z, 1 - 2 * near.y * near.y - 2 * near.z * near.z) *
                 57.295776f);

    // 30° about y.
    e = quaternionToEulerDegrees ({0.0f, 0.25881905f, 0.0f, 0.9659258f});
    EXPECT_NEAR (e.x, 0.0f, 1.0e-4f);
    EXPECT_NEAR (e.y, 30.0f, 1.0e-3f);
    EXPECT_NEAR (e.z, 0.0f, 1.0e-4f);
}

TEST (XsensBody, PostureFeaturesAreTheListedSegmentsPositionsInOrder)
{
    auto records = standingBody();
    Pose pose;
    pose.update (records.data());

    // The getters receive a bare pointer, so the arrays must have room for the full 18 and 30
    // values.
    float lower[18], upper[30];
    pose.getLowerBodyFeatures (lower);
    pose.getUpperBodyFeatures (upper);

    const int lowerSegments[] = {1, 2, 3, 4, 5, 6};
    // Neck and head come last, after the arms. The left hand, segment 17, is seventh in the list
    // and so fills upper[18] to upper[20].
    const int upperSegments[] = {11, 12, 13, 14, 15, 16, 17, 18, 9, 10};

    for (int i = 0; i < 6; ++i)
    {
        const auto& p = pose.positions[(size_t) lowerSegments[i]];
        // Compared exactly, as the features are the pose's positions unchanged, with y still
        // negated.
        EXPECT_EQ (lower[3 * i], p.x);
        EXPECT_EQ (lower[3 * i + 1], p.y);
        EXPECT_EQ (lower[3 * i + 2], p.z);
    }
    for (int i = 0; i < 10; ++i)
    {
        const auto& p = pose.positions[(size_t) upperSegments[i]];
        EXPECT_EQ (upper[3 * i], p.x);
        EXPECT_EQ (upper[3 * i + 1], p.y);
        EXPECT_EQ (upper[3 * i + 2], p.z);
    }
}
