// Any bytes as a stored posture example block and as a stored flex calibration:
// the examples read are whole, never more than the block holds nor than the
// bound, and write back to a block that reads the same; a restored calibration
// maps every value to a finite one.

#include "FuzzSupport.h"
#include "motion/ByteBlock.h"
#include "motion/PatternClassifier.h"
#include "motion/RangeCalibration.h"

#include <cstdint>

using FuzzSupport::check;

namespace
{
/** The example store alone: no model, nothing trained. */
struct ExampleStore : PatternClassifier
{
    ExampleStore()
        : PatternClassifier (8, 12)
    {
    }

    void initialise() override {}
    void train() override {}
    void reset() override {}
    int classify (const juce::Array<float>&) override { return -1; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock block (data, size);

    ExampleStore store;
    store.readExamples (block);
    check (store.getNumExamples() <= PatternClassifier::maxExamplesRead);
    check ((int64_t) store.getNumExamples() * (4 * 8 + 4) <= (int64_t) size);

    juce::MemoryBlock written;
    store.writeExamples (written);
    ExampleStore again;
    again.readExamples (written);
    check (again.getNumExamples() == store.getNumExamples());

    // The calibration is stored as base-64 text of the same kind of bytes.
    RangeCalibration calibration;
    calibration.restoreState (block.toBase64Encoding());
    juce::Array<float> values;

    for (int i = 0; i < RangeCalibration::numChannels; ++i)
        values.add (i < (int) size ? (float) data[i] - 100.0f : 0.5f);

    calibration.process (values);

    for (auto v : values)
        check (std::isfinite (v));

    return 0;
}
