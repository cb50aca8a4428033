/*
 * Checks how eight channels of floats are scaled by a range learned from the frames themselves.
 * One start() opens a calibration, the frames given to process() then widen each channel's range,
 * and a second start() closes it, after which a value maps to (value - offset) * scale. The
 * helpers build frames, run such a cycle and translate between float tables and the text that
 * getState() and restoreState() exchange. Since process() both learns and maps, the order of
 * start() and frames decides what a test measures.
 */
#include "motion/ByteBlock.h"
#include "motion/RangeCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Channel 0 carries the value under test and the remaining channels share one filler, so the frame
// has the full channel count.
juce::Array<float> frame (float channel0, float others = 0.0f)
{
    juce::Array<float> values;
    values.add (channel0);
    for (int i = 1; i < RangeCalibration::numChannels; ++i)
        values.add (others);
    return values;
}

// The value is mapped in place in a local frame. While a calibration runs, the same call also
// feeds the value into the learned range.
float mapOne (RangeCalibration& calibration, float value)
{
    auto values = frame (value);
    calibration.process (values);
    return values[0];
}

// Call this when idle or finished: during collection the first start() would finish the
// calibration instead of opening one. An empty list leaves it open, because start() without a
// frame in between stays in the same state.
void calibrate (RangeCalibration& calibration, std::initializer_list<float> samples)
{
    calibration.start();
    for (auto s : samples)
        mapOne (calibration, s);
    calibration.start();
}

juce::MemoryBlock decode (const juce::String& text)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (ByteBlock::fromBase64Text (text, block));
    return block;
}

// Four floats describe one channel, in the order scale, offset, min, max. JUCE's base-64 form puts
// the byte count and a dot in front, so four floats give a text beginning with "16.".
juce::String encodeChannels (std::initializer_list<float> floats)
{
    juce::MemoryOutputStream out;
    for (auto f : floats)
        out.writeFloat (f);
    return out.getMemoryBlock().toBase64Encoding();
}
} // namespace

TEST (RangeCalibration, FreshCalibrationPassesValuesUnchanged)
{
    RangeCalibration calibration;
    juce::Array<float> values{0.5f, -3.0f, 1000.0f};
    calibration.process (values);

    EXPECT_EQ (values, (juce::Array<float>{0.5f, -3.0f, 1000.0f, 0, 0, 0, 0, 0})); // extended to 8 with 0
    EXPECT_EQ (calibration.getCalibrationState(), RangeCalibration::idle);

    // Entries past the eighth have no channel and must come through untouched, with the array
    // keeping its length.
    juce::Array<float> longer{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    calibration.process (longer);
    EXPECT_EQ (longer.size(), 10);
    EXPECT_EQ (longer[9], 10.0f);
}

TEST (RangeCalibration, StateTransitions)
{
    struct Step
    {
        const char* operation; // "start", "cancel", "frame"
        int returned;          // previous state, -1 for frames
        int after;
    };

    // States are 0 idle, 1 waiting for a first frame, 2 collecting and 3 finished. Cancelling
    // works only from 1; once a frame has arrived, start() is the way on. The steps share one
    // object, so each depends on those before it.
    const std::vector<Step> steps = {
        {"start", 0, 1},  {"start", 1, 1}, {"cancel", 1, 0}, {"cancel", 0, 0}, {"start", 0, 1}, {"frame", -1, 2},
        {"cancel", 2, 2}, {"start", 2, 3}, {"frame", -1, 3}, {"cancel", 3, 3}, {"start", 3, 1}, {"frame", -1, 2},
    };

    RangeCalibration calibration;
    for (const auto& step : steps)
    {
        const juce::String op (step.operation);
        if (op == "frame")
            mapOne (calibration, 0.5f);
        else
            EXPECT_EQ (op == "start" ? calibration.start() : calibration.cancelStart(), step.returned) << op;

        EXPECT_EQ (calibration.getCalibrationState(), step.after) << op;
    }
}

TEST (RangeCalibration, LearnsTheRangeAndMapsIntoIt)
{
    RangeCalibration calibration;
    calibration.start();

    // While calibrating each frame passes through the running range.
    EXPECT_FLOAT_EQ (mapOne (calibration, 0.2f), 0.0f); // first sample only sets min
    // The range is now 0.2 to 0.8, so (0.8 - 0.2) / 0.6 gives 1.
    EXPECT_FLOAT_EQ (mapOne (calibration, 0.8f), 1.0f);
    EXPECT_FLOAT_EQ (mapOne (calibration, 0.5f), 0.5f);
    calibration.start();

    // Values outside the learned range are extrapolated, not clamped: (1.1 - 0.2) / 0.6 is 1.5.
    const std::vector<std::pair<float, float>> cases = {{0.2f, 0.0f}, {0.8f, 1.0f}, {0.5f, 0.5f}, {1.1f, 1.5f}};
    for (auto [in, out] : cases)
        EXPECT_NEAR (mapOne (calibration, in), out, 1.0e-6f) << in;

    const auto channel = calibration.getChannel (0);
    EXPECT_FLOAT_EQ (channel.min, 0.2f);
    EXPECT_FLOAT_EQ (channel.max, 0.8f);
    EXPECT_FLOAT_EQ (channel.offset, 0.2f);
    EXPECT_FLOAT_EQ (channel.scale, 1.0f / 0.6f);

    // A new calibration starts from the reset values.
    calibrate (calibration, {2.0f, 4.0f});
    // With the range 2 to 4, 3 maps to 1 / 2. Had the old minimum of 0.2 survived, the result
    // would be 2.8 / 3.8, about 0.74.
    EXPECT_FLOAT_EQ (mapOne (calibration, 3.0f), 0.5f);
}

TEST (RangeCalibration, FinishChannel)
{
    struct Case
    {
        float min, max, scale;
    };

    // The scale is 1 / (max - min), or 0 where that is not finite. The last row holds the reset
    // limits, min above max, as in a channel that saw no sample; it yields a tiny negative scale.
    const std::vector<Case> cases = {
        {0.2f, 0.8f, 1.0f / 0.6f},
        {0.0f, std::numeric_limits<float>::min(), 1.0f / std::numeric_limits<float>::min()},
        {-2.0f, 2.0f, 0.25f},
        {0.5f, 0.5f, 0.0f},         // no range: no infinity
        {1.0e-45f, 2.0e-45f, 0.0f}, // a range too small for a finite scale
        {std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
         -1.0f / std::numeric_limits<float>::max()},
    };

    for (const auto& c : cases)
    {
        RangeCalibration::Channel channel;
        channel.min = c.min;
        channel.max = c.max;
        EXPECT_FLOAT_EQ (RangeCalibration::finishChannel (channel), c.scale) << c.min << " " << c.max;
        EXPECT_EQ (channel.offset, c.min);
    }
}

// Regression: a channel held still during calibration (max == min) mapped every value to NaN or infinity.
TEST (RangeCalibration, ChannelWithoutRangeNeverGivesNanOrInfinity)
{
    RangeCalibration calibration;
    calibration.start();
    for (int i = 0; i < 4; ++i)
    {
        auto values = frame (0.5f, 0.0f);
        calibration.process (values);
        for (auto v : values)
            EXPECT_TRUE (std::isfinite (v));
    }
    calibration.start();

    EXPECT_EQ (calibration.getChannel (0).min, calibration.getChannel (0).max);

    // Channels held at 0 keep the reset maximum, the smallest normal float, so their scale is
    // about 8.5e37. An input of 100 would multiply to about 8.5e39, beyond the float limit of
    // 3.4e38, yet the result has to stay finite.
    for (float in : {0.5f, 0.7f, -1.0f, 100.0f})
    {
        auto values = frame (in, in);
        calibration.process (values);
        EXPECT_EQ (values[0], 0.0f) << in;
        for (auto v : values)
            EXPECT_TRUE (std::isfinite (v)) << in; // the constant-zero channels have a huge scale
    }

    // A constant-zero channel still maps 0 to 0.
    EXPECT_EQ (calibration.getChannel (1).scale, 1.0f / std::numeric_limits<float>::min());
    auto zeros = frame (0.0f, 0.0f);
    calibration.process (zeros);
    EXPECT_EQ (zeros[1], 0.0f);

    // A stored table with an infinite scale is read back finite.
    const float inf = std::numeric_limits<float>::infinity();
    // Multiplying 0.9 - 0.5 by the stored infinity would give infinity; the expected 0 shows the
    // scale is replaced by 0 on reading.
    calibration.restoreState (encodeChannels ({inf, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ (mapOne (calibration, 0.9f), 0.0f);
}

TEST (RangeCalibration, SavedStateBytes)
{
    RangeCalibration calibration;
    const auto fresh = decode (calibration.getState());
    ASSERT_EQ (fresh.getSize(), 128u);

    // Each channel takes 16 bytes, so offset 112 is the scale of the eighth. The words are the
    // IEEE bits of 1, 0, the largest float and the smallest normal float, compared as bits so that
    // no rounding tolerance hides a change of format.
    const std::vector<std::pair<int, uint32_t>> words = {
        {0, 0x3f800000u}, {4, 0u}, {8, 0x7f7fffffu}, {12, 0x00800000u}, {112, 0x3f800000u}, {124, 0x00800000u},
    };
    for (auto [offset, bits] : words)
        EXPECT_EQ ((uint32_t) ByteBlock::readInt32 (fresh, offset), bits) << offset;

    EXPECT_TRUE (calibration.getState().startsWith ("128."));

    calibrate (calibration, {0.2f, 0.8f});
    const auto saved = decode (calibration.getState());
    EXPECT_FLOAT_EQ (ByteBlock::readFloat (saved, 0), 1.0f / 0.6f);
    EXPECT_FLOAT_EQ (ByteBlock::readFloat (saved, 4), 0.2f);
    EXPECT_FLOAT_EQ (ByteBlock::readFloat (saved, 8), 0.2f);
    EXPECT_FLOAT_EQ (ByteBlock::readFloat (saved, 12), 0.8f);
}

TEST (RangeCalibration, RestoreReproducesTheTable)
{
    RangeCalibration original;
    original.start();
    for (float v : {0.1f, 0.9f, 0.4f})
    {
        // The other channels get doubled values, so a restore that mixed up channel 0 with its
        // neighbours would show.
        auto values = frame (v, v * 2.0f);
        original.process (values);
    }
    original.start();

    RangeCalibration restored;
    restored.restoreState (original.getState());
    EXPECT_EQ (restored.getCalibrationState(), RangeCalibration::finished);

    for (int i = 0; i < RangeCalibration::numChannels; ++i)
    {
        const auto a = original.getChannel (i), b = restored.getChannel (i);
        // Exact comparison is right here: the state stores the floats' bytes, not decimal text, so
        // nothing is rounded.
        EXPECT_EQ (a.scale, b.scale);
        EXPECT_EQ (a.offset, b.offset);
        EXPECT_EQ (a.min, b.min);
        EXPECT_EQ (a.max, b.max);
    }
    EXPECT_EQ (restored.getState(), original.getState());
}

TEST (RangeCalibration, DamagedSavedStatesReadMissingFloatsAsZero)
{
    const std::vector<std::pair<const char*, juce::String>> cases = {
        {"no text", {}},
        {"not base-64", "abc"},
        {"one channel only", encodeChannels ({2.0f, 1.0f, 1.0f, 1.5f})},
        {"negative count", "-5.AAAA"},
        {"count beyond its characters", "2000000000.AAAA"},
    };

    for (const auto& [name, text] : cases)
    {
        RangeCalibration calibration;
        calibration.restoreState (text);
        EXPECT_EQ (calibration.getCalibrationState(), RangeCalibration::finished) << name;

        auto values = frame (3.0f, 3.0f);
        calibration.process (values);
        // Channel 0 is left out because the one-channel text does restore it: 3 maps to (3 - 1) *
        // 2 = 4. The others read a scale of 0, which turns every input into 0.
        for (int i = 1; i < RangeCalibration::numChannels; ++i)
            EXPECT_EQ (values[i], 0.0f) << name << " channel " << i;
    }

    RangeCalibration partial;
    partial.restoreState (encodeChannels ({2.0f, 1.0f, 1.0f, 1.5f}));
    // Scale 2 and offset 1 give (1.25 - 1) * 2 = 0.5.
    EXPECT_FLOAT_EQ (mapOne (partial, 1.25f), 0.5f);
}
