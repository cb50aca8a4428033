/*
 * A fully connected feed-forward network with sigmoid nodes, trained one pattern at a time. A
 * forward pass hands each layer's outputs to the next, and leaves the inputs and outputs stored in
 * the layers and nodes. Learning depends on that stored state: it runs forward, takes target minus
 * output as the error, then walks the layers from last to first. Each layer corrects its weights
 * and returns the error for the layer before it. Because even a plain run overwrites these
 * buffers, one network cannot serve two threads at once.
 */
#include "motion/NeuralNetworkSimpleInternal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

NeuralPatternSimpleInternal::NeuralPatternSimpleInternal (const juce::Array<float>& inputsToUse,
                                                          const juce::Array<float>& targetsToUse)
    : inputs (inputsToUse)
    , targets (targetsToUse)
{
}

//==============================================================================
float NeuralNodeSimpleInternal::randomValue (float range) noexcept
{
    // Scaled by this C library's own RAND_MAX: with glibc's (2^31 - 1) a fixed 32767 would give
    // weights thousands of times the range, and saturated nodes that never learn.
    return (float) ((double) std::rand() / (double) RAND_MAX * 2.0 * (double) range - (double) range);
}

NeuralNodeSimpleInternal::NeuralNodeSimpleInternal (int numWeights)
{
    // Such a node keeps an empty weight list, so its output depends on the bias alone.
    if (numWeights <= 0)
    {
        std::fputs ("NEURALNODE():error in numweights\n", stdout);
        return;
    }

    weights.resize (numWeights);
    // Small random weights make the nodes of a layer differ; with equal weights and biases they
    // would all receive the same corrections. They also keep the sigmoid near its steep middle at
    // the start.
    randomise (0.1f);
}

void NeuralNodeSimpleInternal::randomise (float range)
{
    bias = randomValue (range);

    for (auto& w : weights)
        w = randomValue (range);
}

// Shifts the present values, where randomise discards them.
void NeuralNodeSimpleInternal::jitter (float range)
{
    bias += randomValue (range);

    for (auto& w : weights)
        w += randomValue (range);
}

void NeuralNodeSimpleInternal::setWeights (const juce::Array<float>& newWeights, float newBias)
{
    // A wrong count rejects the whole call, so the bias stays unchanged too.
    if (newWeights.size() != weights.size())
        return;

    weights = newWeights;
    bias = newBias;
}

void NeuralNodeSimpleInternal::setBias (float newBias)
{
    bias = newBias;
}

void NeuralNodeSimpleInternal::setWeight (int index, float value)
{
    if (juce::isPositiveAndBelow (index, weights.size()))
        weights.setUnchecked (index, value);
}

void NeuralNodeSimpleInternal::getWeights (juce::Array<float>& out, float& outBias) const
{
    out = weights;
    outBias = bias;
}

float NeuralNodeSimpleInternal::feedForward (const juce::Array<float>& inputs)
{
    float sum = 0.0f;

    // The weight count sets the loop: inputs beyond it are ignored, and missing ones read as 0
    // through the array's checked operator.
    for (int i = 0; i < weights.size(); ++i)
        sum += weights.getUnchecked (i) * inputs[i];

    // The sigmoid maps a total of 0 to 0.5. The result is kept because backPropagate derives the
    // slope from it.
    output = 1.0f / (std::exp (-(sum + bias)) + 1.0f);
    return output;
}

// Must follow feedForward with the same inputs, as it uses the stored output. With output 0.5,
// error 0.2, offset 0.01 and rate 0.25, delta is (0.25 + 0.01) x 0.2 = 0.052 and step is 0.013.
void NeuralNodeSimpleInternal::backPropagate (const juce::Array<float>& inputs, float error, float actFuncOffset,
                                              float learnRate, juce::Array<float>& backErrors)
{
    // The offset keeps a saturated node (output near 0 or 1) learning.
    const float delta = (output * (1.0f - output) + actFuncOffset) * error;
    const float step = delta * learnRate;

    for (int i = 0; i < weights.size(); ++i)
    {
        auto& w = weights.getReference (i);
        // Added, not subtracted, because the error is target minus output. The weight is updated
        // before its share of the error is passed back, so swapping the two steps would change the
        // training results.
        w += step * inputs[i];

        if (i < backErrors.size())
            backErrors.getReference (i) += delta * w;
    }

    // The bias learns like a weight whose input is constantly 1.
    bias += step;
}

//==============================================================================
NeuralLayerSimpleInternal::NeuralLayerSimpleInternal (int numNodes, int numInputsToUse)
    : numInputs (numInputsToUse)
{
    for (int i = 0; i < numNodes; ++i)
        nodes.add (new NeuralNodeSimpleInternal (numInputs));

    // Sized once here, which is what lets forward write its elements unchecked.
    outputs.resize (numNodes);
    inputs.resize (numInputs);
    backErrors.resize (numInputs);
}

void NeuralLayerSimpleInternal::randomiseNodes (float range)
{
    for (auto* node : nodes)
        node->randomise (range);
}

void NeuralLayerSimpleInternal::randomiseWeights (float range)
{
    randomiseNodes (range);
}

void NeuralLayerSimpleInternal::setNodeWeights (int node, const juce::Array<float>& weights, float bias)
{
    // The checked operator gives null for an index out of range, so the call then does nothing.
    // The other node accessors rely on the same rule.
    if (auto* n = nodes[node])
        n->setWeights (weights, bias);
}

void NeuralLayerSimpleInternal::setNodeBias (int node, float bias)
{
    if (auto* n = nodes[node])
        n->setBias (bias);
}

void NeuralLayerSimpleInternal::setNodeWeight (int node, int index, float value)
{
    if (auto* n = nodes[node])
        n->setWeight (index, value);
}

void NeuralLayerSimpleInternal::getNodeWeights (int node, juce::Array<float>& weights, float& bias) const
{
    // For an unknown node both arguments keep what the caller put in them.
    if (auto* n = nodes[node])
        n->getWeights (weights, bias);
}

// Stores exactly numInputs values, dropping extras and reading missing ones as 0, for the
// backPropagate that may follow. The returned reference is to the layer's own buffer, which the
// next forward overwrites.
const juce::Array<float>& NeuralLayerSimpleInternal::forward (const juce::Array<float>& newInputs)
{
    // Copied in place: a learning step runs every layer forward, and must not allocate each time.
    for (int i = 0; i < numInputs; ++i)
        inputs.setUnchecked (i, newInputs[i]);

    for (int i = 0; i < nodes.size(); ++i)
        outputs.setUnchecked (i, nodes.getUnchecked (i)->feedForward (inputs));

    return outputs;
}

const juce::Array<float>& NeuralLayerSimpleInternal::backPropagate (const juce::Array<float>& errors,
                                                                    float actFuncOffset, float learnRate)
{
    // The nodes add their shares to this buffer, so values from the previous step would otherwise
    // leak in.
    backErrors.fill (0.0f);

    for (int i = 0; i < nodes.size(); ++i)
        nodes.getUnchecked (i)->backPropagate (inputs, errors[i], actFuncOffset, learnRate, backErrors);

    return backErrors;
}

//==============================================================================
NeuralNetworkSimpleInternal::NeuralNetworkSimpleInternal (const juce::Array<int>& sizes, float learnRateToUse,
                                                          float actFuncOffsetToUse)
    : learnRate (learnRateToUse)
    , actFuncOffset (actFuncOffsetToUse)
{
    if (sizes.size() >= 2)
    {
        // Each neighbouring pair of sizes makes one layer: {3, 4, 2} gives 4 nodes with 3 inputs,
        // then 2 nodes with 4 inputs.
        for (int i = 0; i + 1 < sizes.size(); ++i)
            layers.add (new NeuralLayerSimpleInternal (juce::jmax (1, sizes[i + 1]), juce::jmax (1, sizes[i])));

        numInputs = sizes.getFirst();
        numOutputs = sizes.getLast();
    }
    else
    {
        // Too few sizes for a pair fall back to two square layers: {5} gives two layers of 5 nodes
        // with 5 inputs, and an empty list counts as {1}.
        const int size = sizes.isEmpty() ? 1 : juce::jmax (1, sizes.getFirst());
        layers.add (new NeuralLayerSimpleInternal (size, size));
        layers.add (new NeuralLayerSimpleInternal (size, size));
        numInputs = numOutputs = size;
    }

    errors.resize (juce::jmax (0, numOutputs));
}

juce::Array<int> NeuralNetworkSimpleInternal::getLayerSizes() const
{
    juce::Array<int> sizes{numInputs};

    for (auto* l : layers)
        sizes.add (l->getNumNodes());

    return sizes;
}

bool NeuralNetworkSimpleInternal::matches (int inputsToMatch, int outputsToMatch) const
{
    return inputsToMatch == numInputs && outputsToMatch == numOutputs;
}

int NeuralNetworkSimpleInternal::getNumNodes (int index) const
{
    // A null layer has no nodes; the setters below likewise ignore the call.
    if (auto* l = layer (index))
        return l->getNumNodes();

    return 0;
}

void NeuralNetworkSimpleInternal::randomiseWeights (float range)
{
    for (auto* l : layers)
        l->randomiseWeights (range);
}

void NeuralNetworkSimpleInternal::randomiseNodes (float range)
{
    for (auto* l : layers)
        l->randomiseNodes (range);
}

void NeuralNetworkSimpleInternal::setNodeWeights (int index, int node, const juce::Array<float>& weights, float bias)
{
    if (auto* l = layer (index))
        l->setNodeWeights (node, weights, bias);
}

void NeuralNetworkSimpleInternal::setNodeBias (int index, int node, float bias)
{
    if (auto* l = layer (index))
        l->setNodeBias (node, bias);
}

void NeuralNetworkSimpleInternal::setNodeWeight (int index, int node, int weightIndex, float value)
{
    if (auto* l = layer (index))
        l->setNodeWeight (node, weightIndex, value);
}

void NeuralNetworkSimpleInternal::getNodeWeights (int index, int node, juce::Array<float>& weights, float& bias) const
{
    if (auto* l = layer (index))
        l->getNodeWeights (node, weights, bias);
}

// Only a pointer moves from layer to layer. The result refers to the last layer's output buffer
// and holds until the next forward pass.
const juce::Array<float>& NeuralNetworkSimpleInternal::forward (const juce::Array<float>& inputs)
{
    const juce::Array<float>* values = &inputs;

    for (auto* l : layers)
        values = &l->forward (*values);

    return *values;
}

juce::Array<float> NeuralNetworkSimpleInternal::run (const juce::Array<float>& inputs)
{
    // Returned by value, so the caller's copy survives later runs.
    return forward (inputs);
}

void NeuralNetworkSimpleInternal::learn (const juce::Array<float>& inputs, const juce::Array<float>& targets)
{
    // The reference stays valid below because back-propagation leaves the output buffers alone.
    const auto& outputs = forward (inputs);

    // A missing target counts as 0. With target 1 and output 0.7 the error is 0.3, which pushes
    // the output up.
    for (int i = 0; i < errors.size(); ++i)
        errors.setUnchecked (i, targets[i] - outputs[i]);

    const juce::Array<float>* layerErrors = &errors;

    // Last layer first, since each layer's errors are known only once the layer after it has been
    // processed.
    for (int i = layers.size(); --i >= 0;)
        layerErrors = &layers.getUnchecked (i)->backPropagate (*layerErrors, actFuncOffset, learnRate);
}

void NeuralNetworkSimpleInternal::train (const juce::OwnedArray<NeuralPatternBaseInternal>& patterns, int epochs)
{
    if (patterns.isEmpty())
        return;

    // Weights change after each pattern, so the order of the patterns affects the result. Ten
    // patterns over 500 epochs make 5000 learning steps.
    for (int epoch = 0; epoch < epochs; ++epoch)
        for (const auto* pattern : patterns)
            learn (pattern->getInputs(), pattern->getTargets());
}

juce::String NeuralNetworkSimpleInternal::toText() const
{
    constexpr int width = 4;
    juce::String text;
    char line[128];

    // snprintf returns the length it wanted, which can exceed the buffer, so the count is limited
    // to the 127 characters that can be there. A negative result signals an error and adds
    // nothing.
    const auto add = [&] (int length)
    {
        if (length > 0)
            text += juce::String (line, (size_t) juce::jmin (length, (int) sizeof (line) - 1));
    };

    text += "NeuralNetworkSimple:v1\n";
    add (std::snprintf (line, sizeof (line), "learnRate: %f actFuncOffset: %f\n", (double) learnRate,
                        (double) actFuncOffset));
    add (std::snprintf (line, sizeof (line), "Layers:%*d\n", width, getNumLayers()));
    // Here layer 0 is the inputs and the weighted layers count from 1, whereas the value lines
    // further down number the weighted layers from 0.
    add (std::snprintf (line, sizeof (line), "Layer %*d:%*d\n", width, 0, width, numInputs));

    for (int i = 0; i < layers.size(); ++i)
        add (std::snprintf (line, sizeof (line), "Layer %*d:%*d\n", width, i + 1, width, layers[i]->getNumNodes()));

    for (int i = 0; i < layers.size(); ++i)
        for (int j = 0; j < layers[i]->getNumNodes(); ++j)
        {
            juce::Array<float> weights;
            float bias = 0.0f;
            layers[i]->getNodeWeights (j, weights, bias);

            // Each value line holds layer, node, index and value, with index -1 marking the bias.
            // Sizes {3, 4, 2} give 4 x (1 + 3) + 2 x (1 + 4) = 26 such lines.
            add (std::snprintf (line, sizeof (line), "%*d %*d %*d   %.16f\n", width, i, width, j, width, -1,
                                (double) bias));

            for (int k = 0; k < weights.size(); ++k)
                add (std::snprintf (line, sizeof (line), "%*d %*d %*d   %.16f\n", width, i, width, j, width, k,
                                    (double) weights[k]));
        }

    return text;
}

bool NeuralNetworkSimpleInternal::write (const juce::File& file) const
{
    // The flags select UTF-8 without a byte order mark, and the null line ending keeps each "\n"
    // as it is on all platforms.
    return file.replaceWithText (toText(), false, false, nullptr);
}
