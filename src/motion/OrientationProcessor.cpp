/*
 * Turns gyroscope samples into movement reports and rotation matrices into a pointing direction. A
 * sample feeds three peak detectors, one per axis, and a peak that ends becomes a strength for the
 * listeners. Directions take a separate path, where a matrix is classified without state and only
 * a change is reported. Both paths end in one listener loop that holds the listener lock.
 */
#include "motion/OrientationProcessor.h"

#include <cmath>

OrientationProcessor::OrientationProcessor (float drumHitThreshold, float wristFlickThreshold, float slapThreshold)
    : drumHitDetector (drumHitThreshold, refractoryParameter)
    , wristFlickDetector (wristFlickThreshold, refractoryParameter)
    , slapDetector (slapThreshold, refractoryParameter)
{
}

float OrientationProcessor::strengthOfPeak (float peak) noexcept
{
    // A peak of 200 gives 1 - e^-0.6, about 0.45, and one of 1000 about 0.95; larger peaks close
    // in on 1.
    return 1.0f - 1.0f / std::exp (peak / 2000.0f * 6.0f);
}

void OrientationProcessor::processGyroscope (const SensorRecord& record)
{
    const float xyz[] = {record.gyroscope.x, record.gyroscope.y, record.gyroscope.z};
    processGyroscope (xyz);
}

void OrientationProcessor::processGyroscope (const float* xyz)
{
    const int mode = axisMode.load();
    if (mode != 0 && mode != 1)
        return;

    const float x = xyz[0], y = xyz[1], z = xyz[2];
    const float s = sign.load();

    // The gain scales the finished peak, not the sample, so it changes the reported strength but
    // not the threshold; a gain of 0 silences flicks.
    const float flick = wristFlickDetector.process (mode == 0 ? x : -(s * x)) * wristFlickGain.load();
    if (flick != 0.0f)
        report (MovementType::WristFlick, flick);

    const float hit = drumHitDetector.process (mode == 0 ? -z : z);
    if (hit != 0.0f)
        report (MovementType::DrumHit, hit);

    const float slap = slapDetector.process (mode == 0 ? y : s * y);
    if (slap != 0.0f)
        report (MovementType::Slap, slap);
}

void OrientationProcessor::report (int movement, float peak)
{
    const float strength = strengthOfPeak (peak);
    callListeners ([this, movement, strength] (Listener& l) { l.movementDetected (this, movement, strength); });
}

int OrientationProcessor::classifyDirection (const Matrix3& m, float toleranceDegrees) noexcept
{
    const float r = toleranceDegrees / 57.29578f;
    const float c = std::cos (r), s = std::sin (r);
    const float a = m.m[0][0], b = m.m[1][0], d = m.m[2][0];

    const auto within = [s] (float v) { return -s < v && v < s; };
    const auto towards = [c] (float v) { return 1.0f - c < v && v < 1.0f + c; };
    const auto against = [c] (float v) { return -1.0f - c < v && v < c - 1.0f; };

    if (towards (a) && within (b) && within (d))
        return HandDirection::Forwards;
    if (against (a) && within (b) && within (d))
        return HandDirection::Backwards;
    // With 40 degrees, s is about 0.64. A column (0.7, 0.7, 0) is not Forwards because its b is
    // not within 0.64, and this line keeps it from being taken for Left. A NaN in a also ends
    // here.
    if (!within (a))
        return HandDirection::None;
    if (towards (b) && within (d))
        return HandDirection::Left;
    if (against (b) && within (d))
        return HandDirection::Right;
    if (within (b) && towards (d))
        return HandDirection::Up;
    if (within (b) && against (d))
        return HandDirection::Down;
    return HandDirection::None;
}

void OrientationProcessor::updateDirection (const Matrix3& m)
{
    const int d = classifyDirection (m, directionToleranceDegrees);
    // None is skipped, so going from Forwards through None back to Forwards reports nothing.
    if (!HandDirection::isRealDirection (d) || d == direction.load())
        return;

    direction.store (d);
    callListeners ([this, d] (Listener& l) { l.directionChanged (this, d); });
}

void OrientationProcessor::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock lock (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void OrientationProcessor::removeListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    // Waits for a callback pass running on another thread, so the listener is not called from that
    // pass after this returns.
    const juce::ScopedLock lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

template <typename Callback>
void OrientationProcessor::callListeners (Callback&& callback)
{
    // Last registered first; the lock is re-entrant, so a listener may add or remove listeners.
    const juce::ScopedLock lock (listenerLock);

    for (int i = listeners.size(); --i >= 0;)
    {
        // A callback may have removed several listeners: if the one at index 2 of three removes
        // two, the next index 1 is past the end and the loop goes on at 0.
        if (i >= listeners.size())
        {
            i = listeners.size() - 1;
            if (i < 0)
                break;
        }

        callback (*listeners.getUnchecked (i));
    }
}
