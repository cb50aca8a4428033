#pragma once

#include "motion/HandDirection.h"
#include "motion/Matrix3.h"
#include "motion/PeakDetector.h"
#include "motion/SensorRecord.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** The movement kinds OrientationProcessor reports. */
namespace MovementType
{
enum : int
{
    WristFlick = 0,
    Slap = 1,
    DrumHit = 2
};
}

/** Movement and pointing-direction analyser of a glove.

    Three peak detectors on the gyroscope axes turn sharp rotations into wrist flicks (x), slaps (y)
    and drum hits (z) with a strength in 0..1; the hand's rotation matrix gives the pointing direction.

    Threads: processGyroscope() and updateDirection() on the glove's data thread only; setAxisMode()
    from any thread; add/removeListener() anywhere. Listeners are called on the data thread with the
    listener lock held, so they must not wait for the message thread.
*/
class OrientationProcessor
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The direction changed to one of 0..5 (HandDirection). */
        virtual void directionChanged (OrientationProcessor* source, int direction) = 0;
        /** A movement (MovementType) with its strength in 0..1. */
        virtual void movementDetected (OrientationProcessor* source, int movement, float strength) = 0;
        /** Nothing calls this. */
        virtual void orientationUpdated() {}
    };

    static constexpr float refractoryParameter = 128.0f;
    static constexpr float directionToleranceDegrees = 40.0f;

    OrientationProcessor (float drumHitThreshold, float wristFlickThreshold, float slapThreshold);

    /** One gyroscope sample (x, y, z) in the glove's axes. */
    void processGyroscope (const float* xyz);
    void processGyroscope (const SensorRecord& record);

    /** HandDirection of a rotation matrix from its first column; uses no state. */
    static int classifyDirection (const Matrix3& m, float toleranceDegrees) noexcept;

    /** Classifies with 40 degrees; a change to a real direction is stored and reported. The direction
        never returns to None once a real one was seen. */
    void updateDirection (const Matrix3& m);

    int getDirection() const noexcept { return direction.load(); }

    /** 0: the glove's own axes; 1: x and y multiplied by the sign (mirrored hand); any other value
        switches movement detection off. */
    void setAxisMode (int mode) noexcept { axisMode.store (mode); }
    int getAxisMode() const noexcept { return axisMode.load(); }

    /** Set by the owning glove before its data thread starts. */
    void setSign (float newSign) noexcept { sign.store (newSign); }
    void setWristFlickGain (float gain) noexcept { wristFlickGain.store (gain); }

    /** Null is ignored; a listener is added once. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** 1 - e^(-0.003 p), in single precision. */
    static float strengthOfPeak (float peak) noexcept;

private:
    template <typename Callback>
    void callListeners (Callback&& callback);

    void report (int movement, float peak);

    std::atomic<int> direction{HandDirection::None};
    PeakDetector drumHitDetector;
    PeakDetector wristFlickDetector;
    PeakDetector slapDetector;
    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;
    std::atomic<int> axisMode{0};
    std::atomic<float> sign{1.0f};
    std::atomic<float> wristFlickGain{1.0f};
};
