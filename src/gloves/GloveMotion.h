#pragma once

#include "devices/Device.h"
#include "devices/ThreadJobs.h"
#include "motion/Matrix3.h"
#include "motion/PostureClassifier.h"
#include "motion/RangeCalibration.h"

#include <juce_events/juce_events.h>

/** What both glove families share: their input list, the orientation angles,
    the palm tilt, "Set Forwards" and the flex and posture steps. Stateless;
    each function runs on the thread its caller says. */
namespace GloveMotion
{
constexpr int numFlexSensors = 8;
constexpr int numPalmTilts = 4;

/** Input identifiers and display texts, in input order (Little ... Thumb). */
extern const char* const flexSensorIds[numFlexSensors];
extern const char* const flexSensorNames[numFlexSensors];
/** Forwards ... Down, indexed by HandDirection. */
extern const char* const directionIds[6];
/** Left, Right, Down, Up. */
extern const char* const palmTiltIds[numPalmTilts];
extern const char* const palmTiltNames[numPalmTilts];

struct Angles
{
    float pitch = 0.5f;
    float roll = 0.5f;
    float yaw = 0.5f;
};

/** Pitch, roll and yaw, each scaled into 0..1, of a hand's rotation matrix
    (computed in double precision). */
Angles anglesOf (const Matrix3& m) noexcept;

/** The palm tilt for a roll in 0..1: 0 Left, 1 Right, 2 Down, 3 Up. */
int palmTiltOf (float roll) noexcept;

/** The rotation that makes the heading of this orientation the forward direction. */
Matrix3 forwardReferenceFor (const Matrix3& orientation) noexcept;

constexpr int numPostures = 9;

/** "Fist", "Open Hand", "Puppet Hand", "One Finger Point", "Posture 5" ... "Posture 9". */
juce::StringArray defaultPostureNames();

/** Declares the glove inputs in their sets: orientation, postures, directions
    (then CurrentDirection when asked for), drum hits, button, flex, palm tilt. */
void declareInputs (Device& device, bool withCurrentDirection);

/** Receive thread: sets count inputs from firstInput on, 1 for the chosen one and 0 for the others. */
void setOneOf (Device& device, int firstInput, int count, int chosen) noexcept;

/** Receive thread: classifies the posture from the raw bend values, calibrates
    them in place, sets the eight flex inputs from firstFlexInput on and their
    average after them, and the posture inputs when the posture changed.
    Returns the classifier's report (PostureClassifier::nothingNew when unchanged). */
int processFlex (Device& device, PostureClassifier& classifier, RangeCalibration& calibration,
                 juce::Array<float>& values, int firstFlexInput, int firstPostureInput);

/** Runs f (Glove&) on the message thread if the glove still exists then. */
template <typename Glove, typename Function>
void postToMessageThread (Glove& glove, Function&& f)
{
    std::weak_ptr<Device> weak = glove.weak_from_this();
    ThreadJobs::postToMessageThread (
        [weak, f = std::forward<Function> (f)]
        {
            if (auto device = weak.lock())
                f (static_cast<Glove&> (*device));
        });
}
} // namespace GloveMotion
