#pragma once

#include <juce_core/juce_core.h>

/** A point or direction in three dimensions. */
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

/** Roll, pitch and yaw in radians. */
struct EulerAngles
{
    float roll = 0.0f;
    float pitch = 0.0f;
    float yaw = 0.0f;
};

/** A 3x3 rotation matrix of floats, row-major; vectors are columns (M x v).

    Plain value type: safe to copy between threads, not to share while written.
*/
class Matrix3
{
public:
    /** Starts as the identity. */
    Matrix3() noexcept { identity(); }

    void identity() noexcept;
    void set (float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
              float m22) noexcept;
    void copyFrom (const Matrix3& other) noexcept { *this = other; }

    /** Rodrigues' rotation about an axis (x, y, z) given in degrees; the axis is used as given, not
        normalised, and missing components count as 0. */
    void fromAxisAngle (const juce::Array<float>& axis, float angleDegrees) noexcept;

    /** Rz(yaw) x Ry(pitch) x Rx(roll), angles in radians. */
    void fromEulerAngles (float roll, float pitch, float yaw) noexcept;
    EulerAngles toEulerAngles() const noexcept;

    /** The transpose of the usual rotation matrix of (w, x, y, z): the gloves build their orientation
        from it and the direction classification reads its first column. */
    void fromQuaternion (float w, float x, float y, float z) noexcept;

    Matrix3 operator* (const Matrix3& other) const noexcept;
    static void multiply (Matrix3& out, const Matrix3& a, const Matrix3& b) noexcept;
    Matrix3 transpose() const noexcept;

    /** M x v as three values; missing components of v count as 0. */
    juce::Array<float> transformVector (const juce::Array<float>& v) const;
    Vector3 rotatePoint (Vector3 point) const noexcept;

    float get (int row, int column) const noexcept { return m[row][column]; }

    float m[3][3];
};
