/*
 * Feeds short sample sequences to a fresh PeakDetector and compares each output with a table. The
 * detector answers every sample with one float: 0 while no peak has finished, or the size of the
 * peak on the sample that ends it, so the position of a result counts as much as its value. State
 * carries over from sample to sample, which is why each row gets a detector of its own.
 */
#include "motion/PeakDetector.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

struct PeakCase
{
    const char* name;
    float threshold;
    float refractoryParameter;
    std::vector<float> samples;
    std::vector<float> expected;
};

std::vector<float> run (PeakDetector& detector, const std::vector<float>& samples)
{
    std::vector<float> results;
    for (auto s : samples)
        results.push_back (detector.process (s));
    return results;
}

std::vector<float> repeated (std::vector<float> head, float value, int count, std::vector<float> tail)
{
    head.insert (head.end(), (size_t) count, value);
    head.insert (head.end(), tail.begin(), tail.end());
    return head;
}
} // namespace

TEST (PeakDetector, SequencesGiveTheirPeaks)
{
    // Parameter 128 gives K = 3. In {100, 0, 0, 0, 100, 0} the first 0 ends the peak, two more
    // quiet samples pass, and the second 100 may start a peak; with one quiet sample fewer it is
    // ignored. A top of 500 lifts the tracking level to 300, so 290 ends that peak although it is
    // far above the threshold of 50.
    const std::vector<PeakCase> cases = {
        {"peak reported when it ends", 50, 128, {0, 60, 100, 70, 40}, {0, 0, 0, 0, 100}},
        {"tracking level follows 200 below the top", 50, 128, {300, 350, 500, 290}, {0, 0, 0, 500}},
        {"negative threshold mirrors", -50, 128, {-60, -300, -90}, {0, 0, 300}},
        {"zero threshold looks below", 0, 128, {-10, -20, 5}, {0, 0, 20}},
        {"sample equal to threshold starts nothing", 50, 128, {50, 0}, {0, 0}},
        {"sample equal to tracking level ends the peak", 50, 128, {60, 50}, {0, 60}},
        {"first sample does not move the tracking level", 50, 128, {1000, 60, 50}, {0, 0, 1000}},
        {"NaN ends a peak", 50, 128, {60, notANumber}, {0, 60}},
        {"NaN starts nothing", -50, 128, {notANumber, notANumber}, {0, 0}},
        {"second peak after K - 1 quiet samples", 50, 128, {100, 0, 0, 0, 100, 0}, {0, 100, 0, 0, 0, 100}},
        {"too early a peak is ignored", 50, 128, {100, 0, 0, 100, 0}, {0, 100, 0, 0, 0}},
        {"ringing restarts the refractory time", 50, 128, {100, 0, 100, 0, 100, 0}, {0, 100, 0, 0, 0, 0}},
        {"a peak after ringing and K - 1 quiet samples",
         50,
         128,
         {100, 0, 100, 0, 0, 100, 0},
         {0, 100, 0, 0, 0, 0, 100}},
        {"no refractory time with K = 0", 50, 10, {100, 0, 100, 0}, {0, 100, 0, 100}},
        {"no refractory time with K = 1", 50, 50, {100, 0, 100, 0}, {0, 100, 0, 100}},
        {"a 256-sample peak overwrites its first sample", 50, 128, repeated ({1000}, 900, 256, {0}),
         repeated ({0}, 0, 256, {900})},
        {"a 255-sample tail keeps its first sample", 50, 128, repeated ({1000}, 900, 255, {0}),
         repeated ({0}, 0, 255, {1000})},
    };

    for (const auto& c : cases)
    {
        PeakDetector detector (c.threshold, c.refractoryParameter);
        EXPECT_EQ (run (detector, c.samples), c.expected) << c.name;
    }
}

TEST (PeakDetector, RefractoryLengthRoundsHalvesToEven)
{
    // The lengths fit parameter / 50, rounded: 128 gives 2.56 and so 3, while the halves 25 (0.5)
    // and 75 (1.5) go to the even numbers 0 and 2.
    const std::vector<std::pair<float, int>> cases = {
        {128.0f, 3}, {200.0f, 4}, {100.0f, 2}, {10.0f, 0}, {25.0f, 0}, {75.0f, 2}, {0.0f, 0},
    };

    for (auto [parameter, samples] : cases)
        EXPECT_EQ (PeakDetector (50.0f, parameter).getRefractorySamples(), samples) << parameter;
}
