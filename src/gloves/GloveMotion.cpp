/*
 * Turns a glove's rotation matrix and bend values into input values of a Device, and declares
 * those inputs in the first place. The inputs are later addressed by position, counted from a
 * first index the caller gives, so the order of the tables and of the calls in declareInputs is
 * part of the contract with setOneOf and processFlex. Nothing is kept here between calls: the
 * classifier, the calibration and the values array belong to the caller.
 */
#include "gloves/GloveMotion.h"

#include "core/InputType.h"

#include <cmath>

namespace GloveMotion
{
const char* const flexSensorIds[numFlexSensors] = {"Little",         "RingDistal",  "RingProximal",  "MiddleDistal",
                                                   "MiddleProximal", "IndexDistal", "IndexProximal", "Thumb"};
const char* const flexSensorNames[numFlexSensors] = {
    "Little",           "Ring (Distal)", "Ring (Proximal)", "Middle (Distal)", "Middle (Proximal)", "Index (Distal)",
    "Index (Proximal)", "Thumb"};
const char* const directionIds[6] = {"Forwards", "Backwards", "Left", "Right", "Up", "Down"};
const char* const palmTiltIds[numPalmTilts] = {"PalmLeft", "PalmRight", "PalmDown", "PalmUp"};
const char* const palmTiltNames[numPalmTilts] = {"Palm Left", "Palm Right", "Palm Down", "Palm Up"};

Angles anglesOf (const Matrix3& m) noexcept
{
    const double pi = juce::MathConstants<double>::pi;
    // Rounding can push the element just past 1, where the arcsine has no value.
    const double v = juce::jlimit (-1.0, 1.0, (double) m.m[2][0]);

    // The identity matrix gives 0.5 for all three angles, the middle of the range.
    Angles angles;
    angles.roll = (float) (0.5 + std::atan2 ((double) m.m[2][1], (double) m.m[2][2]) / (2.0 * pi));
    // The arctangent form equals the arcsine of v. At v = 1 the division gives infinity and the
    // arctangent a quarter turn, so pitch reaches 1; v = 0.5 is 30 degrees and gives 0.5 + 30/180
    // = 0.667.
    angles.pitch = (float) (0.5 + std::atan (v / std::sqrt (1.0 - v * v)) / pi);
    // Subtracted, unlike the other two, so a growing heading lowers yaw: +90 degrees gives 0.25.
    angles.yaw = (float) (0.5 - std::atan2 ((double) m.m[1][0], (double) m.m[0][0]) / (2.0 * pi));
    return angles;
}

// Cuts the roll circle into eighths and joins them in pairs. A roll of 0.2 gives 1.6, cut to 1, so
// Right; 0.5 gives 4, so Down; 0.7 gives 5, so Left. Eighths 0 and 7 meet where the circle closes
// and both fall through to Up, as does a roll of exactly 1, which gives 8.
int palmTiltOf (float roll) noexcept
{
    const int w = (int) (roll * 8.0f);

    if (w == 1 || w == 2)
        return 1;

    if (w == 3 || w == 4)
        return 2;

    if (w == 5 || w == 6)
        return 0;

    return 3;
}

// Takes only the heading out of the orientation, by the same arctangent as yaw, and passes 0 for
// the other two angles. The transpose of a rotation is its inverse, so the result turns back by
// that heading.
Matrix3 forwardReferenceFor (const Matrix3& orientation) noexcept
{
    const float heading = std::atan2 (orientation.m[1][0], orientation.m[0][0]);

    Matrix3 rotation;
    rotation.fromEulerAngles (0.0f, 0.0f, heading);
    return rotation.transpose();
}

juce::StringArray defaultPostureNames()
{
    return {"Fist",      "Open Hand", "Puppet Hand", "One Finger Point", "Posture 5",
            "Posture 6", "Posture 7", "Posture 8",   "Posture 9"};
}

void declareInputs (Device& device, bool withCurrentDirection)
{
    const auto movement = toInt (InputType::movement);
    const auto qualifier = toInt (InputType::qualifier);
    const auto event = toInt (InputType::event);

    int set = device.addInputSet ("Orientation");
    device.addInput ("Pitch", {}, movement, set);
    device.addInput ("Roll", {}, movement, set);
    device.addInput ("Yaw", {}, movement, set);

    set = device.addInputSet ("Posture");
    const auto names = defaultPostureNames();
    // Identifiers count from 1 while the names count from 0: index 0 is "Posture1", shown as
    // "Fist".
    for (int i = 0; i < numPostures; ++i)
        device.addInput ("Posture" + juce::String (i + 1), names[i], qualifier, set);

    set = device.addInputSet ("Direction");
    for (auto* id : directionIds)
        device.addInput (id, id, qualifier, set);

    if (withCurrentDirection)
        device.addQualifierSetInput ("CurrentDirection", "Current Direction");

    set = device.addInputSet ("Drum Hits");
    device.addInput ("DrumHit", "Drum Hit", event, set);
    device.addInput ("WristFlick", "Wrist Flick", event, set);
    device.addInput ("Slap", "Slap", event, set);

    set = device.addInputSet ("Button");
    device.addInput ("ButtonUp", "Button Up", qualifier, set);
    device.addInput ("ButtonDown", "Button Down", qualifier, set);

    set = device.addInputSet ("Flex");
    for (int i = 0; i < numFlexSensors; ++i)
        device.addInput (flexSensorIds[i], flexSensorNames[i], movement, set);
    // Must directly follow the flex sensors, because processFlex writes the average at
    // firstFlexInput + numFlexSensors.
    device.addInput ("FlexAverage", "Average Flex", movement, set);

    set = device.addInputSet ("Palm Tilt");
    for (int i = 0; i < numPalmTilts; ++i)
        device.addInput (palmTiltIds[i], palmTiltNames[i], qualifier, set);
}

// A chosen value outside 0..count - 1 matches no input and so clears the whole group.
void setOneOf (Device& device, int firstInput, int count, int chosen) noexcept
{
    for (int i = 0; i < count; ++i)
        device.setInputValueAt (firstInput + i, i == chosen ? 1 : 0);
}

int processFlex (Device& device, PostureClassifier& classifier, RangeCalibration& calibration,
                 juce::Array<float>& values, int firstFlexInput, int firstPostureInput)
{
    // Postures are recognised from the values before calibration.
    classifier.setFeatures (values);
    const int posture = classifier.classifyCurrentFeatures();

    calibration.process (values);

    float sum = 0.0f;
    for (int i = 0; i < numFlexSensors; ++i)
    {
        // Read without a bounds check: the caller must pass at least numFlexSensors values.
        const float value = values.getUnchecked (i);
        device.setInputValueAt (firstFlexInput + i, value);
        sum += value;
    }

    // The factor is 1/8 and has to change together with numFlexSensors. The average is of the
    // calibrated values: four at 1 and four at 0 give 0.5.
    device.setInputValueAt (firstFlexInput + numFlexSensors, sum * 0.125f);

    // -1 (no posture) sets every posture input to 0.
    if (posture != PostureClassifier::nothingNew)
        setOneOf (device, firstPostureInput, numPostures, posture);

    return posture;
}
} // namespace GloveMotion
