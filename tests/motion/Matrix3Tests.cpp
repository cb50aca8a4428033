/*
 * Checks Matrix3's conversions, products and rotation of vectors. Axis-angle rotation is tested
 * against known vectors and then serves as the reference for the quaternion and Euler conversions.
 * Together the tests pin down conventions that a caller cannot see from a result alone: the
 * direction of rotation, the order of the Euler factors, and the transposed result for
 * quaternions.
 */
#include "motion/Matrix3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void expectNear (const Matrix3& a, const Matrix3& b, float tolerance = 1.0e-6f)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR (a.get (r, c), b.get (r, c), tolerance) << "m" << r << c;
}
} // namespace

TEST (Matrix3, AxisAngleRotatesAboutTheAxis)
{
    struct Case
    {
        juce::Array<float> axis;
        float degrees;
        juce::Array<float> vector, expected;
    };

    // A positive angle turns x towards y about the z axis, and likewise y towards z about x and z
    // towards x about y.
    const std::vector<Case> cases = {
        {{0, 0, 1}, 90, {1, 0, 0}, {0, 1, 0}},    {{0, 0, 1}, -90, {1, 0, 0}, {0, -1, 0}},
        {{1, 0, 0}, 90, {0, 1, 0}, {0, 0, 1}},    {{0, 1, 0}, 90, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, 180, {1, 2, 3}, {-1, -2, 3}}, {{0, 0}, 0, {1, 2}, {1, 2, 0}}, // missing components count as 0
    };

    for (const auto& c : cases)
    {
        Matrix3 m;
        m.fromAxisAngle (c.axis, c.degrees);
        const auto result = m.transformVector (c.vector);
        ASSERT_EQ (result.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR (result[i], c.expected[i], 1.0e-6f) << c.degrees << " component " << i;
    }
}

TEST (Matrix3, QuaternionGivesTheTransposedRotation)
{
    Matrix3 fromIdentity;
    fromIdentity.fromQuaternion (1, 0, 0, 0);
    expectNear (fromIdentity, Matrix3());

    struct Case
    {
        float ax, ay, az, degrees;
    };

    for (auto c : {Case{0, 0, 1, 90}, Case{1, 0, 0, 30}, Case{0.6f, 0.8f, 0, 200}})
    {
        // A quaternion holds half the angle, and 0.017453292 is pi / 180. The scalar part comes
        // first, as the identity (1, 0, 0, 0) above shows.
        const float half = c.degrees * 0.5f * 0.017453292f;
        const float s = std::sin (half);

        Matrix3 q, rotation;
        q.fromQuaternion (std::cos (half), c.ax * s, c.ay * s, c.az * s);
        rotation.fromAxisAngle ({c.ax, c.ay, c.az}, c.degrees);
        // The transpose of a rotation is its inverse, so the quaternion matrix turns the opposite
        // way from fromAxisAngle.
        expectNear (q, rotation.transpose(), 1.0e-5f);
    }
}

TEST (Matrix3, EulerAnglesRoundTrip)
{
    struct Case
    {
        float roll, pitch, yaw;
    };

    // Pitch stays within +-pi/2, and roll and yaw within +-pi. Outside these ranges a matrix has
    // an equivalent set of smaller angles, and the round trip would return that one.
    for (auto c : {Case{0.1f, 0.2f, 0.3f}, Case{-1.0f, 0.5f, 2.5f}, Case{0, 0, 0}, Case{3.0f, -1.2f, -3.0f}})
    {
        Matrix3 m;
        m.fromEulerAngles (c.roll, c.pitch, c.yaw);
        const auto angles = m.toEulerAngles();
        EXPECT_NEAR (angles.roll, c.roll, 1.0e-5f);
        EXPECT_NEAR (angles.pitch, c.pitch, 1.0e-5f);
        EXPECT_NEAR (angles.yaw, c.yaw, 1.0e-5f);
    }
}

TEST (Matrix3, EulerAnglesAreRzRyRx)
{
    Matrix3 rx, ry, rz, m;
    rx.fromAxisAngle ({1, 0, 0}, 20);
    ry.fromAxisAngle ({0, 1, 0}, 30);
    rz.fromAxisAngle ({0, 0, 1}, 40);
    m.fromEulerAngles (20 * 0.017453292f, 30 * 0.017453292f, 40 * 0.017453292f);
    // The rightmost factor acts first: roll about x, then pitch about y, then yaw about z.
    expectNear (m, rz * ry * rx, 1.0e-5f);
}

TEST (Matrix3, PitchStaysFiniteWhenRoundingPassesTheGimbalPole)
{
    Matrix3 m;
    // Element (2, 0) lies just above 1, where asin gives NaN, so the value has to be limited
    // before pitch is computed.
    m.set (0, 0, -1, 0, 1, 0, 1.0000001f, 0, 0);
    const auto angles = m.toEulerAngles();
    EXPECT_TRUE (std::isfinite (angles.pitch));
    EXPECT_NEAR (angles.pitch, -juce::MathConstants<float>::halfPi, 1.0e-6f);
}

TEST (Matrix3, MultiplyTransposeAndRotatePoint)
{
    Matrix3 a, b;
    a.set (1, 2, 3, 4, 5, 6, 7, 8, 9);
    b.set (9, 8, 7, 6, 5, 4, 3, 2, 1);

    Matrix3 expected;
    expected.set (30, 24, 18, 84, 69, 54, 138, 114, 90);
    expectNear (a * b, expected);

    Matrix3 out;
    Matrix3::multiply (out, a, b);
    expectNear (out, expected);

    // Storing elements as they are computed would replace a's first 1 by 30 while the rest of that
    // row still needs it.
    Matrix3::multiply (a, a, b); // output may alias an input
    expectNear (a, expected);

    Matrix3 r;
    r.fromAxisAngle ({0.0f, 0.6f, 0.8f}, 73);
    // The axis (0, 0.6, 0.8) has length 1, so this is a pure rotation and its transpose undoes it.
    expectNear (r * r.transpose(), Matrix3(), 1.0e-6f);

    Matrix3 copy;
    copy.copyFrom (b);
    // Rotating the x unit vector picks out the first column of b: 9, 6, 3.
    const auto p = copy.rotatePoint ({1, 0, 0});
    EXPECT_FLOAT_EQ (p.x, 9);
    EXPECT_FLOAT_EQ (p.y, 6);
    EXPECT_FLOAT_EQ (p.z, 3);

    copy.identity();
    expectNear (copy, Matrix3());
}
