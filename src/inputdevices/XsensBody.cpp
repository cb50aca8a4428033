/*
 * Turns one frame's segment records into a hips-centred pose: relative positions, head and hand
 * angles and the distance between the hands. Pose::update takes the hips record as its reference,
 * then walks the records in index order, because the head is built from the neck's finished
 * values. The feature getters copy chosen positions out of the pose, so they give the values of
 * the latest update, or zeros before the first.
 */
#include "inputdevices/XsensBody.h"

#include <cmath>

namespace XsensBody
{
const std::array<const char*, numSegments> segmentNames{
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",     "Spine",        "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",     "LeftToes",     "RightToes",     "LeftEye",      "RightEye",      "Jaw"};

namespace
{
constexpr float degreesPerRadian = 57.295776f;
constexpr float headBelowNeck = 0.1f;

XsensQuaternion pure (const Vector& v) noexcept
{
    return {v.x, v.y, v.z, 0.0f};
}

/** conj(r) ⊗ (v, 0) ⊗ r, unnormalised: for a unit r, v turned by the inverse of r. */
Vector rotateIntoFrameOf (const XsensQuaternion& r, const Vector& v) noexcept
{
    // An r of length s scales the result by s², so the orientations are expected to be unit
    // quaternions.
    const auto turned = r.conjugate() * pure (v) * r;
    return {turned.x, turned.y, turned.z};
}

/** (90 − pitch of the hand relative to its lower arm) / 180. */
float handAngle (const XsensQuaternion& lowerArm, const XsensQuaternion& hand) noexcept
{
    // A y angle of 0° gives 0.5, 90° gives 0 and −90° gives 1; beyond ±90° the result leaves that
    // range.
    return (90.0f - quaternionToEulerDegrees (lowerArm.conjugate() * hand).y) / 180.0f;
}

void copyFeatures (const std::array<Vector, XsensFrame::numRecords>& positions, const int* segments, size_t count,
                   float* dest) noexcept
{
    // Entry i of the list fills dest[3i] to dest[3i + 2], so the order of the list fixes what each
    // feature means.
    for (size_t i = 0; i < count; ++i)
    {
        const auto& p = positions[(size_t) segments[i]];
        dest[3 * i] = p.x;
        dest[3 * i + 1] = p.y;
        dest[3 * i + 2] = p.z;
    }
}
} // namespace

EulerDegrees quaternionToEulerDegrees (const XsensQuaternion& q) noexcept
{
    const float t = q.x * q.y + q.z * q.w;

    // For q = (0.5, 0.5, 0.5, 0.5) the general x and y formulas would both be atan2(0, 0). Here x
    // is set to 0 and y takes the whole turn: 2 · atan2(0.5, 0.5) = 90°.
    if (t == 0.5f)
        return {0.0f, 2.0f * std::atan2 (q.x, q.w) * degreesPerRadian, std::asin (2.0f * t) * degreesPerRadian};

    if (t == -0.5f)
        return {0.0f, -2.0f * std::atan2 (q.x, q.w) * degreesPerRadian, std::asin (2.0f * t) * degreesPerRadian};

    return {
        std::atan2 (2.0f * q.x * q.w - 2.0f * q.y * q.z, 1.0f - 2.0f * q.x * q.x - 2.0f * q.z * q.z) * degreesPerRadian,
        std::atan2 (2.0f * q.y * q.w - 2.0f * q.x * q.z, 1.0f - 2.0f * q.y * q.y - 2.0f * q.z * q.z) * degreesPerRadian,
        std::asin (2.0f * t) * degreesPerRadian};
}

void Pose::update (const XsensSegmentRecord* records) noexcept
{
    const auto h = records[hips].orientation.toQuaternion();
    hipsOrientation = h;

    const float* p0 = records[hips].position;

    for (int k = 0; k < XsensFrame::numRecords; ++k)
    {
        const auto& record = records[k];
        orientations[(size_t) k] = record.orientation.toQuaternion();

        auto& position = positions[(size_t) k];

        if (k == hips)
        {
            position = {};
            continue;
        }

        const Vector d{record.position[0] - p0[0], record.position[1] - p0[1], record.position[2] - p0[2]};
        const auto v = rotateIntoFrameOf (h, d);
        position = {v.x, -v.y, v.z};

        if (k == head)
        {
            // The head follows the neck record, not its own: one offset below
            // the neck, turned by the neck's orientation relative to the hips.
            const auto& n = positions[neck];
            // With the neck at (0, 0.5, 0) and oriented like the hips, the head lands at (0, 0.4,
            // 0) and headAngle is 10 / 90, about 0.11.
            const Vector below{n.x, n.y - headBelowNeck, n.z};
            const auto r = h.conjugate() * orientations[neck];
            headAngle = (quaternionToEulerDegrees (r.conjugate()).y + 10.0f) / 90.0f;
            position = rotateIntoFrameOf (r, below);
        }
    }

    // Signed: a right hand at x = 0.1 and a left hand at 0.4 give −0.3.
    handsDistance = positions[rightHand].x - positions[leftHand].x;
    leftHandAngle = handAngle (orientations[leftLowerArm], orientations[leftHand]);
    rightHandAngle = handAngle (orientations[rightLowerArm], orientations[rightHand]);
}

void Pose::getLowerBodyFeatures (float* dest) const noexcept
{
    copyFeatures (positions, lowerBodySegments.data(), lowerBodySegments.size(), dest);
}

void Pose::getUpperBodyFeatures (float* dest) const noexcept
{
    copyFeatures (positions, upperBodySegments.data(), upperBodySegments.size(), dest);
}
} // namespace XsensBody
