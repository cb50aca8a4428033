/*
 * Builds 3x3 rotations from an axis, Euler angles or a quaternion, combines them and applies them
 * to points. The builders fill the matrix through set, row by row, and toEulerAngles reads back
 * the layout that fromEulerAngles writes. fromQuaternion produces the opposite turning sense from
 * the other two builders, so mixing its result with theirs needs a transpose.
 */
#include "motion/Matrix3.h"

#include <cmath>

void Matrix3::identity() noexcept
{
    set (1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

void Matrix3::set (float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                   float m22) noexcept
{
    m[0][0] = m00;
    m[0][1] = m01;
    m[0][2] = m02;
    m[1][0] = m10;
    m[1][1] = m11;
    m[1][2] = m12;
    m[2][0] = m20;
    m[2][1] = m21;
    m[2][2] = m22;
}

// The constant is pi / 180. Axis (0, 0, 1) at 90 degrees gives c = 0, s = 1, t = 1, so m10 = 1 and
// m01 = -1, and the x axis turns onto y. The result is a pure rotation only for an axis of length
// 1.
void Matrix3::fromAxisAngle (const juce::Array<float>& axis, float angleDegrees) noexcept
{
    const float x = axis[0], y = axis[1], z = axis[2];
    const float theta = angleDegrees * 0.017453292f;
    const float c = std::cos (theta), s = std::sin (theta), t = 1.0f - c;

    // clang-format off
    set (x * x * t + c,     x * y * t - z * s, x * z * t + y * s,
         x * y * t + z * s, y * y * t + c,     y * z * t - x * s,
         x * z * t - y * s, y * z * t + x * s, z * z * t + c);
    // clang-format on
}

void Matrix3::fromEulerAngles (float roll, float pitch, float yaw) noexcept
{
    const float cr = std::cos (roll), sr = std::sin (roll);
    const float cp = std::cos (pitch), sp = std::sin (pitch);
    const float cy = std::cos (yaw), sy = std::sin (yaw);

    // clang-format off
    set (cy * cp, cy * sp * sr - sy * cr, cy * sp * cr + sy * sr,
         sy * cp, sy * sp * sr + cy * cr, sy * sp * cr - cy * sr,
         -sp,     cp * sr,                cp * cr);
    // clang-format on
}

EulerAngles Matrix3::toEulerAngles() const noexcept
{
    // Rounding can push |m20| of a normalised rotation just past 1; limiting it keeps pitch at
    // +-90 degrees instead of NaN.
    const float m20 = juce::jlimit (-1.0f, 1.0f, m[2][0]);

    // Roll and yaw come from ratios in which cos(pitch) cancels while it is positive, so angles
    // return unchanged only for pitch within +-90 degrees. A pitch of 120 comes back as 60, with
    // roll and yaw each turned by 180.
    EulerAngles angles;
    angles.roll = std::atan2 (m[2][1], m[2][2]);
    // This is -asin(m20). At m20 = -1 the division gives minus infinity, whose arctangent yields a
    // pitch of +90 degrees.
    angles.pitch = -std::atan (m20 / std::sqrt (1.0f - m20 * m20));
    angles.yaw = std::atan2 (m[1][0], m[0][0]);
    return angles;
}

void Matrix3::fromQuaternion (float w, float x, float y, float z) noexcept
{
    // The diagonal relies on a quaternion of length 1. For w = z = 0.7071, ww is 0, m01 is 1 and
    // m10 is -1, the reverse of a 90 degree yaw.
    const float ww = 2.0f * w * w - 1.0f;

    // clang-format off
    set (ww + 2.0f * x * x,      2.0f * (x * y + w * z), 2.0f * (x * z - w * y),
         2.0f * (x * y - w * z), ww + 2.0f * y * y,      2.0f * (y * z + w * x),
         2.0f * (x * z + w * y), 2.0f * (y * z - w * x), ww + 2.0f * z * z);
    // clang-format on
}

void Matrix3::multiply (Matrix3& out, const Matrix3& a, const Matrix3& b) noexcept
{
    // Collected separately because writing straight into out would overwrite elements of a or b
    // that later sums still read.
    Matrix3 result;

    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result.m[row][column] =
                a.m[row][0] * b.m[0][column] + a.m[row][1] * b.m[1][column] + a.m[row][2] * b.m[2][column];

    out = result; // out may be a or b
}

Matrix3 Matrix3::operator* (const Matrix3& other) const noexcept
{
    Matrix3 result;
    multiply (result, *this, other);
    return result;
}

// For a pure rotation this is also the inverse.
Matrix3 Matrix3::transpose() const noexcept
{
    Matrix3 result;
    result.set (m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
    return result;
}

juce::Array<float> Matrix3::transformVector (const juce::Array<float>& v) const
{
    const auto p = rotatePoint ({v[0], v[1], v[2]});
    return {p.x, p.y, p.z};
}

Vector3 Matrix3::rotatePoint (Vector3 p) const noexcept
{
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
}
