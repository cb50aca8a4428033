/*
 * Keeps the labelled examples a model is trained from and moves them in and out of a binary block.
 * Building the model is left to derived classes; the default two-step training does nothing in its
 * run step and trains when installed. The examples, their trained marks and the version number
 * belong together: the version lets a finished training tell whether the first examples are still
 * the ones it saw. Blocks can be read as far as they go or checked strictly beforehand.
 */
#include "motion/PatternClassifier.h"

#include "motion/ByteBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

PatternClassifier::PatternClassifier (int numInputsToUse, int numClassesToUse)
    : numInputs (std::max (0, numInputsToUse))
    , numClasses (std::max (0, numClassesToUse))
{
}

PatternClassifier::~PatternClassifier() = default;

void PatternClassifier::addExample (const juce::Array<float>& features, int label)
{
    auto pattern = std::make_unique<Pattern>();
    pattern->features.resize (numInputs);

    // Reading past the end of the float array gives 0, which does the padding; values beyond
    // numInputs are not looked at.
    for (int i = 0; i < numInputs; ++i)
        pattern->features.setUnchecked (i, features[i]);

    pattern->label = label;
    patterns.add (pattern.release());
}

void PatternClassifier::removeLastExample()
{
    if (patterns.size() > 1)
        patterns.removeLast();
    else
        patterns.clear();

    ++examplesVersion;
}

void PatternClassifier::removeExamplesOfClass (int label)
{
    // Runs backwards because a removal shifts the later entries down, and a forward loop would
    // skip the one that moved up.
    for (int i = patterns.size(); --i >= 0;)
        if (patterns.getUnchecked (i)->label == label)
            patterns.remove (i);

    ++examplesVersion;
}

void PatternClassifier::clearExamples()
{
    patterns.clear();
    ++examplesVersion;
}

int PatternClassifier::getNumExamplesOfClass (int label) const noexcept
{
    return (int) std::count_if (patterns.begin(), patterns.end(), [label] (auto* p) { return p->label == label; });
}

int PatternClassifier::getNumUntrainedExamples() const noexcept
{
    return (int) std::count_if (patterns.begin(), patterns.end(), [] (auto* p) { return !p->trained; });
}

int PatternClassifier::markAllTrained() noexcept
{
    for (auto* p : patterns)
        p->trained = true;

    return patterns.size();
}

std::unique_ptr<PatternClassifier::Training> PatternClassifier::prepareTraining() const
{
    struct InPlace : Training
    {
        // Empty because train() works on the classifier's own examples and model, so the work
        // waits for installTraining() on the classifier's thread.
        void run() override {}
    };

    return std::make_unique<InPlace>();
}

void PatternClassifier::installTraining (Training&)
{
    train();
}

void PatternClassifier::markFirstTrained (int count) noexcept
{
    // The limit covers a count larger than the list; a count of 0 or less marks nothing.
    for (int i = 0; i < juce::jmin (count, patterns.size()); ++i)
        patterns.getUnchecked (i)->trained = true;
}

void PatternClassifier::trainAndMark()
{
    train();
    markAllTrained();
}

void PatternClassifier::writeExamples (juce::MemoryBlock& out) const
{
    // False makes the stream replace the block's old contents. The version text has no terminator,
    // so with its 5 characters the example count is at byte 9, numInputs at 13 and the first
    // example at 17.
    juce::MemoryOutputStream stream (out, false); // little-endian
    const auto versionLength = (int) std::strlen (exampleBlockVersion);

    stream.writeInt (versionLength);
    stream.write (exampleBlockVersion, (size_t) versionLength);
    stream.writeInt (patterns.size());
    stream.writeInt (numInputs);

    for (const auto* p : patterns)
    {
        for (int i = 0; i < numInputs; ++i)
            stream.writeFloat (p->features[i]);

        stream.writeInt (p->label);
    }
}

void PatternClassifier::readExamples (const juce::MemoryBlock& block)
{
    // Cleared before any check, so a block that cannot be read leaves no examples rather than the
    // old ones.
    clearExamples();

    const auto blockSize = (int64_t) block.getSize();
    const int64_t versionLength = ByteBlock::readInt32 (block, 0);
    if (versionLength < 0)
        return;

    const auto claimed = (int64_t) ByteBlock::readInt32 (block, 4 + versionLength);
    // The stored numInputs (at 8 + n) is not used: examples are read with this classifier's own.
    const int64_t firstExample = 12 + versionLength;
    const int64_t exampleSize = 4 * (int64_t) numInputs + 4;

    // A damaged count must not make us allocate beyond what the block can hold.
    const auto held = std::max<int64_t> (0, (blockSize - firstExample) / exampleSize);
    // With 3 inputs an example takes 16 bytes: a 60-byte block with 5 version characters holds (60
    // - 17) / 16 = 2, however many more it claims, and the 11 bytes left over are ignored. A
    // negative claim wins the minimum and ends the read below.
    const auto count = (int) std::min ({claimed, held, (int64_t) maxExamplesRead});
    if (count <= 0)
        return;

    patterns.ensureStorageAllocated (count);

    for (int e = 0; e < count; ++e)
    {
        const auto base = firstExample + e * exampleSize;
        auto pattern = std::make_unique<Pattern>();
        pattern->features.resize (numInputs);

        for (int i = 0; i < numInputs; ++i)
            pattern->features.setUnchecked (i, ByteBlock::readFloat (block, base + 4 * i));

        pattern->label = ByteBlock::readInt32 (block, base + 4 * (int64_t) numInputs);
        patterns.add (pattern.release());
    }

    ++examplesVersion;
}

bool PatternClassifier::isCompleteExampleBlock (const juce::MemoryBlock& block, int numInputsToUse, int numClassesToUse)
{
    constexpr int64_t maxVersionLength = 256;
    const auto blockSize = (int64_t) block.getSize();
    const int64_t versionLength = ByteBlock::readInt32 (block, 0);

    // Must come before the next two reads, since it ensures that both numbers lie inside the
    // block.
    if (numInputsToUse < 0 || versionLength < 0 || versionLength > maxVersionLength || blockSize < 12 + versionLength)
        return false;

    const int64_t count = ByteBlock::readInt32 (block, 4 + versionLength);
    const int64_t storedInputs = ByteBlock::readInt32 (block, 8 + versionLength);
    const int64_t exampleSize = 4 * (int64_t) numInputsToUse + 4;

    // The count is limited before it is multiplied. Testing for equality rejects both a cut last
    // example and trailing bytes; a block with no examples passes.
    if (storedInputs != numInputsToUse || count < 0 || count > maxExamplesRead ||
        blockSize != 12 + versionLength + count * exampleSize)
        return false;

    for (int64_t e = 0; e < count; ++e)
    {
        const auto base = 12 + versionLength + e * exampleSize;

        for (int i = 0; i < numInputsToUse; ++i)
            if (!std::isfinite (ByteBlock::readFloat (block, base + 4 * i)))
                return false;

        if (!juce::isPositiveAndBelow (ByteBlock::readInt32 (block, base + 4 * (int64_t) numInputsToUse),
                                       numClassesToUse))
            return false;
    }

    return true;
}
