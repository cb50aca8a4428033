#pragma once

#include "inputdevices/XsensFrame.h"

#include <array>

/** The suit's body segments and what one frame says about the body: each
    segment's position relative to the hips in the hips' own frame, the head
    and hand angles, the distance between the hands, and the posture features
    of the lower and the upper body.

    XsensBodyPose is filled by one thread (the suit's receive thread); the
    rest is constant. */
namespace XsensBody
{
enum Segment
{
    hips = 0,
    leftUpperLeg,
    rightUpperLeg,
    leftLowerLeg,
    rightLowerLeg,
    leftFoot,
    rightFoot,
    spine,
    chest,
    neck,
    head,
    leftShoulder,
    rightShoulder,
    leftUpperArm,
    rightUpperArm,
    leftLowerArm,
    rightLowerArm,
    leftHand,
    rightHand,
    leftToes,
    rightToes,
    leftEye,
    rightEye,
    jaw,
    numSegments
};

/** "Hips" ... "Jaw"; the input identifiers are built from these texts. */
extern const std::array<const char*, numSegments> segmentNames;

/** The segments whose relative positions (x, y, z each) make the posture features. */
constexpr std::array<int, 6> lowerBodySegments{leftUpperLeg,  rightUpperLeg, leftLowerLeg,
                                               rightLowerLeg, leftFoot,      rightFoot};
constexpr std::array<int, 10> upperBodySegments{leftShoulder,  rightShoulder, leftUpperArm, rightUpperArm, leftLowerArm,
                                                rightLowerArm, leftHand,      rightHand,    neck,          head};
constexpr int numLowerBodyFeatures = 3 * (int) lowerBodySegments.size();
constexpr int numUpperBodyFeatures = 3 * (int) upperBodySegments.size();

struct Vector
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct EulerDegrees
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

/** Euler angles of a quaternion in degrees; the two gimbal poles (x·y + z·w
    exactly ±0.5) are tested for by exact equality. */
EulerDegrees quaternionToEulerDegrees (const XsensQuaternion& q) noexcept;

/** The body as the latest frame gives it. Values are never clamped:
    whatever the frame holds (NaN and infinities included) comes out as the
    formulas give it. */
struct Pose
{
    std::array<Vector, XsensFrame::numRecords> positions{}; // relative to the hips
    std::array<XsensQuaternion, XsensFrame::numRecords> orientations{};
    XsensQuaternion hipsOrientation;
    float headAngle = 0.0f;
    float handsDistance = 0.0f;
    float leftHandAngle = 0.0f;
    float rightHandAngle = 0.0f;

    /** Takes the 23 records of one frame. */
    void update (const XsensSegmentRecord* records) noexcept;

    /** The lower-body features (numLowerBodyFeatures floats) into dest. */
    void getLowerBodyFeatures (float* dest) const noexcept;
    /** The upper-body features (numUpperBodyFeatures floats) into dest. */
    void getUpperBodyFeatures (float* dest) const noexcept;
};
} // namespace XsensBody
