/*
 * Tests the example store shared by the pattern classifiers, its binary form and the SVM built on
 * it. Examples are added with a label, then either written to a block and read back, or trained
 * into a model that answers with one of those labels. A block holds a version text with its
 * length, a count, a number of inputs and then the examples; the reader has to limit itself to the
 * bytes present, whatever the header claims. Examples and model live separately: clearing the
 * examples keeps the model, and training again replaces or drops it.
 */
#include "motion/ByteBlock.h"
#include "motion/SVMPatternClassifier.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
juce::MemoryBlock makeBlock (int32_t versionLength, const char* version, int32_t count, int32_t numInputs,
                             const std::vector<std::pair<std::vector<float>, int32_t>>& examples)
{
    // The length and count are written as given, not derived from the text or the examples, so
    // that a test can make the header disagree with the contents. JUCE writes the numbers in
    // little-endian order.
    juce::MemoryOutputStream out;
    out.writeInt (versionLength);
    // Written without a terminating zero; only the length in front tells where the text ends.
    out.write (version, std::strlen (version));
    out.writeInt (count);
    out.writeInt (numInputs);
    for (const auto& [features, label] : examples)
    {
        for (auto f : features)
            out.writeFloat (f);
        out.writeInt (label);
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock headerOnly (int32_t count)
{
    return makeBlock (5, "1.0.8", count, 2, {});
}

std::vector<std::pair<std::vector<float>, int>> examplesOf (const PatternClassifier& classifier)
{
    // Plain pairs compare with ==. The trained state is left out, so a stored and a reloaded set
    // can be equal.
    std::vector<std::pair<std::vector<float>, int>> result;
    for (int i = 0; i < classifier.getNumExamples(); ++i)
    {
        const auto* e = classifier.getExample (i);
        result.push_back ({std::vector<float> (e->features.begin(), e->features.end()), e->label});
    }
    return result;
}
} // namespace

TEST (ExampleBlock, BytesOfAWrittenBlock)
{
    SVMPatternClassifier classifier (2, 12);
    classifier.addExample ({1.0f, -2.0f}, 3);
    classifier.addExample ({0.5f}, 7); // padded with 0 to numInputs

    juce::MemoryBlock block;
    classifier.writeExamples (block);

    // 9 bytes of version, 8 of counts and 2 * 12 of examples make 41. Comparing raw bytes fixes
    // the stored format, which a round trip alone would not, since writer and reader could change
    // together.
    const uint8_t expected[] = {
        0x05, 0x00, 0x00, 0x00, '1',  '.',  '0',  '.',  '8',                    // version text
        0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,                         // count, numInputs
        0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0xc0, 0x03, 0x00, 0x00, 0x00, // 1.0, -2.0, label 3
        0x00, 0x00, 0x00, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, // 0.5, 0.0, label 7
    };
    EXPECT_EQ (block, juce::MemoryBlock (expected, sizeof (expected)));
}

TEST (ExampleBlock, SizeOfEightInputsAndTwentyExamples)
{
    SVMPatternClassifier classifier (8, 12);
    for (int i = 0; i < 20; ++i)
        classifier.addExample ({(float) i}, i % 12);

    juce::MemoryBlock block;
    classifier.writeExamples (block);
    // 4 + 5 + 4 + 4 = 17 bytes of header, then 20 examples of 8 * 4 + 4 = 36 bytes: 17 + 720 =
    // 737. The single feature given for each example is padded to 8.
    EXPECT_EQ (block.getSize(), 737u);
    // JUCE puts the byte count and a dot in front of its base64 text.
    EXPECT_TRUE (block.toBase64Encoding().startsWith ("737."));
}

TEST (ExampleBlock, RoundTripKeepsExamplesLabelsAndOrderUntrained)
{
    SVMPatternClassifier writer (3, 12);
    writer.addExample ({0.1f, 0.2f, 0.3f}, 2);
    writer.addExample ({0.4f, 0.5f, 0.6f}, 0);
    writer.addExample ({-1.0f, 1.0e10f, 7.0f}, 11);
    // The trained state isn't stored: these examples are marked before writing, yet the reader has
    // to report all three as untrained.
    writer.markAllTrained();

    juce::MemoryBlock block;
    writer.writeExamples (block);

    SVMPatternClassifier reader (3, 12);
    reader.addExample ({9, 9, 9}, 9); // replaced
    reader.readExamples (block);

    EXPECT_EQ (examplesOf (reader), examplesOf (writer));
    EXPECT_EQ (reader.getNumUntrainedExamples(), 3);
}

// Regression: a block whose count claimed more examples than it held made the reader allocate and
// append every claimed example, up to 2^31 of them.
TEST (ExampleBlock, DamagedBlocksReadOnlyWhatTheyHold)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        int expectedCount;
    };

    const std::vector<std::pair<std::vector<float>, int32_t>> two = {{{1, 2}, 4}, {{3, 4}, 5}};
    const auto exact = makeBlock (5, "1.0.8", 2, 2, two);

    auto truncated = exact;
    // One byte less leaves 23 for the examples, so the second has 11 of its 12 bytes and must be
    // dropped whole.
    truncated.setSize (exact.getSize() - 1);

    // The number read is the smallest of the claimed count, the whole examples that fit in the
    // remaining bytes and maxExamplesRead. With two inputs an example takes 12 bytes, so a claim
    // of 3 over 12 bytes yields 1. A version length that is negative or runs past the end yields
    // none, but the version text itself isn't compared.
    const std::vector<Case> cases = {
        {"empty block", {}, 0},
        {"ends after the version text", juce::MemoryBlock (exact.getData(), 9), 0},
        {"negative count", headerOnly (-1), 0},
        {"zero count", makeBlock (5, "1.0.8", 0, 2, two), 0},
        {"claims 3, holds 1", makeBlock (5, "1.0.8", 3, 2, {two[0]}), 1},
        {"claims INT_MAX, holds 2", makeBlock (5, "1.0.8", INT_MAX, 2, two), 2},
        {"claims INT_MAX, holds none", headerOnly (INT_MAX), 0},
        {"last example cut short", truncated, 1},
        {"claims fewer than it holds", makeBlock (5, "1.0.8", 1, 2, two), 1},
        {"negative version length", makeBlock (-9, "", 2, 2, two), 0},
        {"version length beyond the block", makeBlock (INT_MAX, "1.0.8", 2, 2, two), 0},
        {"other version text", makeBlock (3, "2.0", 2, 2, two), 2},
        // Training on the message thread must not be handed an unbounded set.
        {"holds more than the bound",
         makeBlock (5, "1.0.8", PatternClassifier::maxExamplesRead + 10, 2,
                    std::vector<std::pair<std::vector<float>, int32_t>> (
                        (size_t) PatternClassifier::maxExamplesRead + 10, two[0])),
         PatternClassifier::maxExamplesRead},
    };

    for (const auto& c : cases)
    {
        // A new reader for each case, so a count can't be left over from the one before.
        SVMPatternClassifier reader (2, 12);
        reader.readExamples (c.block);
        EXPECT_EQ (reader.getNumExamples(), c.expectedCount) << c.name;
    }

    SVMPatternClassifier reader (2, 12);
    reader.readExamples (makeBlock (5, "1.0.8", 3, 2, {two[1]}));
    ASSERT_EQ (reader.getNumExamples(), 1);
    // Checks the contents too, as a right count could still come from reading at the wrong offset.
    EXPECT_EQ (examplesOf (reader)[0], (std::pair<std::vector<float>, int>{{3, 4}, 5}));
}

TEST (ExampleBlock, ReaderUsesItsOwnNumberOfInputs)
{
    SVMPatternClassifier writer (2, 12);
    writer.addExample ({1, 2}, 3);
    writer.addExample ({4, 5}, 6);

    juce::MemoryBlock block;
    writer.writeExamples (block);

    SVMPatternClassifier reader (1, 12); // 8 bytes per example: the 24 bytes hold 3, misaligned
    reader.readExamples (block);
    // The count in the header still limits the result to 2 although 3 would fit.
    ASSERT_EQ (reader.getNumExamples(), 2);
    EXPECT_EQ (reader.getExample (0)->features[0], 1.0f);
    EXPECT_EQ (reader.getExample (0)->label, 0x40000000); // the bytes of 2.0f
}

TEST (PatternClassifier, ExampleBookkeeping)
{
    SVMPatternClassifier classifier (1, 12);
    for (int label : {1, 2, 1, 3, 1})
        classifier.addExample ({(float) label}, label);

    EXPECT_EQ (classifier.getNumExamplesOfClass (1), 3);
    EXPECT_EQ (classifier.getNumUntrainedExamples(), 5);

    // Removes the first, third and last entries; the two that remain must keep their order.
    classifier.removeExamplesOfClass (1);
    ASSERT_EQ (classifier.getNumExamples(), 2);
    EXPECT_EQ (classifier.getExample (0)->label, 2);
    EXPECT_EQ (classifier.getExample (1)->label, 3);

    EXPECT_EQ (classifier.markAllTrained(), 2);
    EXPECT_EQ (classifier.getNumUntrainedExamples(), 0);

    classifier.removeLastExample();
    EXPECT_EQ (classifier.getNumExamples(), 1);
    classifier.removeLastExample();
    EXPECT_EQ (classifier.getNumExamples(), 0);
    // Removing from an empty list has no effect.
    classifier.removeLastExample();
    EXPECT_EQ (classifier.getNumExamples(), 0);
}

TEST (SVMPatternClassifier, ParametersOfTheConstructor)
{
    SVMPatternClassifier classifier (8, 12);
    const auto& p = classifier.getParameters();
    EXPECT_EQ (p.svm_type, C_SVC);
    EXPECT_EQ (p.kernel_type, RBF);
    EXPECT_EQ (p.degree, 3);
    // The RBF kernel is exp (-gamma * squared distance). At 7, two vectors 0.1 apart in each of 8
    // inputs score exp (-7 * 0.08), about 0.57, so similarity fades quickly with distance.
    EXPECT_EQ (p.gamma, 7.0);
    EXPECT_EQ (p.coef0, 0.0);
    EXPECT_EQ (p.cache_size, 100.0);
    EXPECT_EQ (p.eps, 0.001);
    EXPECT_EQ (p.C, 100.0);
    // No weights per class, which is why both pointers stay null.
    EXPECT_EQ (p.nr_weight, 0);
    EXPECT_EQ (p.weight_label, nullptr);
    EXPECT_EQ (p.weight, nullptr);
    // C_SVC uses neither nu nor p, so these two have no influence on the training.
    EXPECT_EQ (p.nu, 0.5);
    EXPECT_EQ (p.p, 0.1);
    EXPECT_EQ (p.shrinking, 1);
    EXPECT_EQ (p.probability, 0);
    EXPECT_EQ (classifier.getNumInputs(), 8);
    EXPECT_EQ (classifier.getNumClasses(), 12);
}

TEST (SVMPatternClassifier, TrainsSeparatedClassesAndAgreesWithLibsvm)
{
    SVMPatternClassifier classifier (4, 12);
    EXPECT_EQ (classifier.classify ({0.1f, 0.1f, 0.1f, 0.1f}), -1); // no model yet
    EXPECT_FALSE (classifier.hasModel());

    juce::Random random (7);
    // The labels have gaps and aren't in rising order, so an answer given as a class index instead
    // of the label would fail.
    const std::vector<std::pair<int, float>> classes = {{2, 0.1f}, {9, 0.5f}, {4, 0.9f}};
    for (auto [label, level] : classes)
        for (int i = 0; i < 10; ++i)
        {
            juce::Array<float> v;
            for (int k = 0; k < 4; ++k)
                v.add (level + (random.nextFloat() - 0.5f) * 0.1f);
            classifier.addExample (v, label);
        }

    classifier.trainAndMark();
    ASSERT_TRUE (classifier.hasModel());
    EXPECT_EQ (classifier.getNumUntrainedExamples(), 0);

    for (auto [label, level] : classes)
    {
        const juce::Array<float> v{level, level, level, level};
        EXPECT_EQ (classifier.classify (v), label) << level;

        // libsvm pairs features by index and stops at index -1. The numbering from 0 has to match
        // the one used in training, or the kernel would compare different features.
        svm_node nodes[] = {{0, level}, {1, level}, {2, level}, {3, level}, {-1, 0}};
        const int expected = label; // a structured binding can't be captured in C++17
        EXPECT_TRUE (
            classifier.visitModel ([&] (const svm_model& m) { EXPECT_EQ ((int) svm_predict (&m, nodes), expected); }));
    }

    // The examples may go; the model keeps its own copy of the support vectors.
    classifier.clearExamples();
    // All 0.9 is the level of label 4, the last group trained.
    EXPECT_EQ (classifier.classify ({0.9f, 0.9f, 0.9f, 0.9f}), 4);

    classifier.reset();
    EXPECT_EQ (classifier.classify ({0.9f, 0.9f, 0.9f, 0.9f}), -1);
    // Without a model the callback isn't run and the result is false.
    EXPECT_FALSE (classifier.visitModel ([] (const svm_model&) {}));
}

TEST (SVMPatternClassifier, OneClassAlwaysAnswersIt)
{
    SVMPatternClassifier classifier (2, 12);
    classifier.addExample ({0.2f, 0.3f}, 6);
    classifier.addExample ({0.25f, 0.35f}, 6);
    classifier.train();

    // With one class there is nothing to separate, so even a distant vector and an empty one get
    // label 6.
    for (const auto& v : {juce::Array<float>{0.2f, 0.3f}, juce::Array<float>{5.0f, -5.0f}, juce::Array<float>{}})
        EXPECT_EQ (classifier.classify (v), 6);
}

TEST (SVMPatternClassifier, TrainingWithoutExamplesOnlyDropsTheModel)
{
    SVMPatternClassifier classifier (2, 12);
    classifier.addExample ({0.2f, 0.3f}, 1);
    classifier.train();
    ASSERT_TRUE (classifier.hasModel());

    classifier.clearExamples();
    // Clearing the examples leaves the model in place; it is this call that drops it, so an old
    // model can't answer for a set that is now empty.
    classifier.train();
    EXPECT_FALSE (classifier.hasModel());
    EXPECT_EQ (classifier.classify ({0.2f, 0.3f}), -1);
}

TEST (SVMPatternClassifier, LongVectorsAreClassifiedToo)
{
    SVMPatternClassifier classifier (100, 12); // beyond the stack buffer of one prediction
    juce::Array<float> low, high;
    for (int i = 0; i < 100; ++i)
    {
        // The two vectors differ by 0.2 in each of 100 inputs, a squared distance of 100 * 0.04 =
        // 4.
        low.add (0.0f);
        high.add (0.2f);
    }
    classifier.addExample (low, 0);
    classifier.addExample (high, 1);
    classifier.train();

    EXPECT_EQ (classifier.classify (low), 0);
    EXPECT_EQ (classifier.classify (high), 1);
}
