/*
 * Tests a small neural network at two levels. The classifier tests add labelled feature vectors,
 * train, and then ask for a class, where -1 means no class; training has to come before any useful
 * answer, and a reset takes the network away again. The lower tests build nodes and networks
 * directly, set their weights by hand and compare one forward pass and one learning step with the
 * arithmetic. The text form is reached through the classifier, which lends its network to a
 * callback.
 */
#include "motion/NeuralNetworkPatternClassifier.h"

#include <gtest/gtest.h>

namespace
{
/** Three postures well apart: each sits near its own corner of the feature space. */
juce::Array<float> syntheticPosture (int posture, int numFeatures, juce::Random& random)
{
    juce::Array<float> values;

    for (int i = 0; i < numFeatures; ++i)
    {
        // With 8 features, posture 0 is high at 0, 3 and 6, posture 1 at 1, 4 and 7, and posture 2
        // at 2 and 5. The noise stays within 0.05 of 0.9 or 0.1, so the postures never overlap.
        const bool high = (i % 3) == posture;
        values.add ((high ? 0.9f : 0.1f) + (random.nextFloat() - 0.5f) * 0.1f);
    }

    return values;
}

juce::StringArray linesOf (const juce::String& text)
{
    // The end is trimmed first so that a closing newline can't add to the line count.
    return juce::StringArray::fromLines (text.trimEnd());
}
} // namespace

TEST (NeuralNetworkPatternClassifier, LearnsThreeSeparablePosturesAndRecognisesHeldOutExamples)
{
    NeuralNetworkPatternClassifier classifier (8, 12);
    // A fixed seed gives the same training and test vectors on each run.
    juce::Random random (42);

    for (int e = 0; e < 10; ++e)
        for (int p = 0; p < 3; ++p)
            classifier.addExample (syntheticPosture (p, 8, random), p);

    classifier.trainAndMark();
    ASSERT_TRUE (classifier.isTrained());
    EXPECT_EQ (classifier.getNumUntrainedExamples(), 0);

    int correct = 0;
    // These vectors are drawn later from the same generator, so they are fresh noise around the
    // learnt postures rather than the training examples. Classes 3 to 11 have no examples and must
    // not win either.
    for (int e = 0; e < 30; ++e)
    {
        const int posture = e % 3;
        correct += classifier.classify (syntheticPosture (posture, 8, random)) == posture ? 1 : 0;
    }

    EXPECT_EQ (correct, 30);
}

TEST (NeuralNetworkPatternClassifier, AnswersNoClassUntilTrainedAndAfterReset)
{
    NeuralNetworkPatternClassifier classifier (2, 3);
    EXPECT_EQ (classifier.classify ({0.5f, 0.5f}), -1);

    classifier.addExample ({1.0f, 0.0f}, 0);
    classifier.addExample ({0.0f, 1.0f}, 1);
    classifier.train();
    // Two examples need only produce some class here; which one is checked elsewhere with a
    // two-class network.
    EXPECT_NE (classifier.classify ({1.0f, 0.0f}), -1);

    classifier.reset();
    EXPECT_FALSE (classifier.isTrained());
    EXPECT_EQ (classifier.classify ({1.0f, 0.0f}), -1);
    EXPECT_EQ (classifier.getNumExamples(), 2); // a reset drops the network, not the examples
}

TEST (NeuralNetworkPatternClassifier, PicksTheFirstLargestOutputAboveTheThreshold)
{
    struct Case
    {
        juce::Array<float> outputs;
        int expected;
    };

    // A winner has to be strictly above the threshold, and a later output has to be strictly
    // larger to replace an earlier one. An empty list has no candidate and gives -1.
    const std::vector<Case> cases = {
        {{0.1f, 0.9f, 0.2f}, 1},  {{0.7f, 0.7f, 0.1f}, 0}, // equal outputs: the first wins
        {{0.2f, 0.4f, 0.3f}, -1},                          // the largest is not above 0.4
        {{0.2f, 0.41f}, 1},       {{}, -1},
        {{0.0f, 0.0f}, -1},
    };

    for (const auto& c : cases)
        EXPECT_EQ (NeuralNetworkPatternClassifier::pickClass (c.outputs, 0.4f), c.expected);
}

TEST (NeuralNetworkPatternClassifier, ALowOutputGivesNoClass)
{
    NeuralNetworkPatternClassifier classifier (2, 2);
    classifier.addExample ({1.0f, 0.0f}, 0);
    classifier.addExample ({0.0f, 1.0f}, 1);
    classifier.train();
    ASSERT_EQ (classifier.classify ({1.0f, 0.0f}), 0);

    // The threshold acts when classifying, so the same trained network changes its answer from 0
    // to -1 without new training.
    classifier.setOutputThreshold (1.0f); // a sigmoid never reaches it
    EXPECT_EQ (classifier.classify ({1.0f, 0.0f}), -1);
}

TEST (NeuralNetworkPatternClassifier, LabelsOutsideTheClassesTrainTowardsNoClass)
{
    NeuralNetworkPatternClassifier classifier (2, 2);

    // Label 7 has no output in a two-class network. It must neither fail nor be folded onto a real
    // class, so neither output may end up above the threshold.
    for (int i = 0; i < 4; ++i)
        classifier.addExample ({0.5f, 0.5f}, 7);

    classifier.train();
    EXPECT_EQ (classifier.classify ({0.5f, 0.5f}), -1);
}

// Regression: weights were drawn as rand() / 32767, which with glibc's RAND_MAX gave values far
// outside the range and a network that never learnt.
TEST (NeuralNetworkSimpleInternal, NewNodesStartWithinTheirRange)
{
    for (int i = 0; i < 50; ++i)
    {
        NeuralNodeSimpleInternal node (4);
        juce::Array<float> weights;
        // Starts outside the permitted range, so the check below fails if the call leaves the bias
        // unset.
        float bias = 1.0f;
        node.getWeights (weights, bias);
        EXPECT_LE (std::abs (bias), 0.1f);
        for (auto w : weights)
            EXPECT_LE (std::abs (w), 0.1f);

        node.randomise (2.0f);
        node.getWeights (weights, bias);
        for (auto w : weights)
            EXPECT_LE (std::abs (w), 2.0f);
    }
}

TEST (NeuralNetworkSimpleInternal, LayerSizesFollowTheGivenList)
{
    struct Case
    {
        juce::Array<int> sizes;
        juce::Array<int> expected; // inputs, then nodes per layer
        int numOutputs;
    };

    // A single size serves as the input count and as both layers, and an empty list becomes 1
    // throughout.
    const std::vector<Case> cases = {
        {{8, 13, 12}, {8, 13, 12}, 12},
        {{3, 0, 2}, {3, 1, 2}, 2}, // an empty layer still gets one node
        {{4}, {4, 4, 4}, 4},
        {{}, {1, 1, 1}, 1},
        {{2, 0}, {2, 1}, 0},
    };

    for (const auto& c : cases)
    {
        NeuralNetworkSimpleInternal network (c.sizes, 0.25f, 0.01f);
        EXPECT_EQ (network.getLayerSizes(), c.expected);
        EXPECT_EQ (network.getNumOutputs(), c.numOutputs);
        // The errors follow the requested number of outputs: {2, 0} keeps none although its last
        // layer holds one node.
        EXPECT_EQ (network.getLastErrors().size(), juce::jmax (0, c.numOutputs));
    }
}

TEST (NeuralNetworkSimpleInternal, ForwardAndOneLearningStepOfAKnownNetwork)
{
    // One node with two inputs and learning rate 0.5. The zero third argument keeps the expected
    // step down to output * (1 - output) * error * rate.
    NeuralNetworkSimpleInternal network ({2, 1}, 0.5f, 0.0f);
    network.setNodeWeights (0, 0, {1.0f, -1.0f}, 0.0f);

    // sum = 1 * 2 - 1 * 1 = 1
    const float out = 1.0f / (std::exp (-1.0f) + 1.0f);
    ASSERT_NEAR (network.run ({2.0f, 1.0f})[0], out, 1.0e-6f);

    network.learn ({2.0f, 1.0f}, {1.0f});
    const float error = 1.0f - out;
    // About 0.7311 * 0.2689 * 0.2689 * 0.5 = 0.0264. Each weight moves by this times its input,
    // giving 1.0529 and -0.9736, while the bias moves as if its input were 1.
    const float step = out * (1.0f - out) * error * 0.5f;

    juce::Array<float> weights;
    float bias = 0.0f;
    network.getNodeWeights (0, 0, weights, bias);
    // The stored error belongs to the pass made before the weights moved, so it matches the value
    // computed from the old output.
    EXPECT_NEAR (network.getLastErrors()[0], error, 1.0e-6f);
    EXPECT_NEAR (weights[0], 1.0f + step * 2.0f, 1.0e-6f);
    EXPECT_NEAR (weights[1], -1.0f + step * 1.0f, 1.0e-6f);
    EXPECT_NEAR (bias, step, 1.0e-6f);

    // Indices outside the network change nothing.
    network.setNodeWeight (5, 0, 0, 9.0f);
    network.setNodeWeight (0, 0, 5, 9.0f);
    network.setNodeWeights (0, 0, {1.0f}, 9.0f); // wrong count
    juce::Array<float> after;
    network.getNodeWeights (0, 0, after, bias);
    EXPECT_EQ (after, weights);
}

TEST (NeuralNetworkSimpleInternal, TextFormNumbersLayersAndNodes)
{
    NeuralNetworkPatternClassifier classifier (8, 12);
    juce::String text;
    ASSERT_TRUE (classifier.visitNetwork ([&] (NeuralNetworkSimpleInternal& n) { text = n.toText(); }));

    const auto lines = linesOf (text);
    ASSERT_GE (lines.size(), 7);
    EXPECT_EQ (lines[0], "NeuralNetworkSimple:v1");
    EXPECT_EQ (lines[1], "learnRate: 0.250000 actFuncOffset: 0.010000");
    EXPECT_EQ (lines[2], "Layers:   3");
    EXPECT_EQ (lines[3], "Layer    0:   8");
    EXPECT_EQ (lines[4], "Layer    1:  13");
    EXPECT_EQ (lines[5], "Layer    2:  12");
    // The header counts the inputs as layer 0, but the weight lines start at 0 with the first
    // layer that has nodes. Index -1 marks the bias and 0 the first input.
    EXPECT_TRUE (lines[6].startsWith ("   0    0   -1   ")) << lines[6];
    EXPECT_TRUE (lines[7].startsWith ("   0    0    0   ")) << lines[7];

    // A bias line and a weight line per input for each node: 13 * (1 + 8) + 12 * (1 + 13).
    EXPECT_EQ (lines.size(), 6 + 13 * 9 + 12 * 14);

    const auto file = juce::File::createTempFile (".txt");
    // Stays false if the callback is never run, so a missing network fails the check as well as a
    // failed write.
    bool written = false;
    classifier.visitNetwork ([&] (NeuralNetworkSimpleInternal& n) { written = n.write (file); });
    EXPECT_TRUE (written);
    EXPECT_EQ (file.loadFileAsString(), text);
    file.deleteFile();
}
