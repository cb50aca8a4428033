// Per-sample cost of the signal classes that run on every received sensor packet.

#include "motion/OrientationProcessor.h"
#include "motion/RangeCalibration.h"

#include <benchmark/benchmark.h>

namespace
{
// Feeds synthetic samples to the orientation processor and the range calibration, one call per
// iteration. The processing objects are built once outside the timed loop, so their state carries
// over from sample to sample. The listener does nothing, which keeps callback work out of the
// gyroscope figure.
struct NullListener : OrientationProcessor::Listener
{
    void directionChanged (OrientationProcessor*, int) override {}
    void movementDetected (OrientationProcessor*, int, float) override {}
};

void GyroscopeSample (benchmark::State& state)
{
    OrientationProcessor processor (50, 400, 50);
    NullListener listener;
    processor.addListener (&listener);
    int n = 0;

    for (auto _ : state)
    {
        // Samples 0 to 2 of each 32 are at 600, the other 29 at 10.
        const float burst = (n++ % 32) < 3 ? 600.0f : 10.0f; // a peak every 32 samples
        const float xyz[] = {burst, burst, -burst};
        processor.processGyroscope (xyz);
    }
}

void DirectionUpdate (benchmark::State& state)
{
    OrientationProcessor processor (50, 400, 50);
    Matrix3 m;
    float angle = 0.0f;

    for (auto _ : state)
    {
        angle += 0.01f;
        // The rotation about z is twice the angle, so each step turns 0.02 radians and a full turn
        // takes about 314 updates.
        m.fromQuaternion (std::cos (angle), 0.0f, 0.0f, std::sin (angle));
        processor.updateDirection (m);
    }
}

void CalibratedFlexFrame (benchmark::State& state)
{
    RangeCalibration calibration;
    calibration.start();
    juce::Array<float> values;
    for (int i = 0; i < RangeCalibration::numChannels; ++i)
        values.add (0.5f);

    for (auto _ : state)
    {
        // Refilled each time so that every call starts from the same input; the refill is part of
        // the measured time.
        for (auto& v : values)
            v = 0.5f;
        calibration.process (values);
        benchmark::DoNotOptimize (values.getRawDataPointer());
    }
}
} // namespace

BENCHMARK (GyroscopeSample);
BENCHMARK (DirectionUpdate);
BENCHMARK (CalibratedFlexFrame);
