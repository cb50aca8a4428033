/*
 * Declares a small trainable network in three levels: the network owns layers, a layer owns nodes,
 * and a node keeps its weights, its bias and its latest output. Inputs pass through the layers to
 * give outputs, and errors pass back through them to adjust the weights. The back pass relies on
 * values the forward pass left behind, so the two must run in that order for the same pattern.
 * Patterns pair the input values with the targets to train towards.
 */
#pragma once

#include "motion/NeuralNetworkBaseInternal.h"

/** A training pattern held by value. */
class NeuralPatternSimpleInternal : public NeuralPatternBaseInternal
{
public:
    NeuralPatternSimpleInternal (const juce::Array<float>& inputs, const juce::Array<float>& targets);

    int getNumInputs() const override { return inputs.size(); }
    int getNumTargets() const override { return targets.size(); }
    /* Hands out the member itself, so the reference is good only while the pattern lives; copy the
       array to keep it longer. */
    const juce::Array<float>& getInputs() const override { return inputs; }
    const juce::Array<float>& getTargets() const override { return targets; }

private:
    juce::Array<float> inputs;
    juce::Array<float> targets;
};

/** A sigmoid node. New nodes start with bias and weights uniform in [-0.1, 0.1]. */
class NeuralNodeSimpleInternal : public NeuralNodeBaseInternal
{
public:
    explicit NeuralNodeSimpleInternal (int numWeights);

    void randomise (float range) override;
    void jitter (float range) override;
    void setWeights (const juce::Array<float>& weights, float bias) override;
    void setBias (float bias) override;
    void setWeight (int index, float value) override;
    void getWeights (juce::Array<float>& weights, float& bias) const override;
    /* The bias is stored apart and not counted: a node with three weights reports 3, although the
       bias is a fourth trainable value. */
    int getNumWeights() const override { return weights.size(); }
    float feedForward (const juce::Array<float>& inputs) override;
    void backPropagate (const juce::Array<float>& inputs, float error, float actFuncOffset, float learnRate,
                        juce::Array<float>& backErrors) override;

    float getOutput() const noexcept { return output; }

    /** Uniform in [-range, range], from the C library's generator. */
    static float randomValue (float range) noexcept;

private:
    float bias = 0.0f;
    float output = 0.0f;
    juce::Array<float> weights;
};

/** A layer of sigmoid nodes; remembers its last inputs for back-propagation. */
class NeuralLayerSimpleInternal : public NeuralLayerBaseInternal
{
public:
    NeuralLayerSimpleInternal (int numNodes, int numInputs);

    int getNumNodes() const override { return nodes.size(); }
    int getNumInputs() const override { return numInputs; }
    /* A node gives one value, so this equals the number of nodes. */
    int getNumOutputs() const override { return nodes.size(); }
    void randomiseNodes (float range) override;
    void randomiseWeights (float range) override;
    void setNodeWeights (int node, const juce::Array<float>& weights, float bias) override;
    void setNodeBias (int node, float bias) override;
    void setNodeWeight (int node, int index, float value) override;
    void getNodeWeights (int node, juce::Array<float>& weights, float& bias) const override;
    const juce::Array<float>& forward (const juce::Array<float>& inputs) override;
    /* Unlike a node's backPropagate(), this takes no inputs: it depends on those remembered from
       the last forward(), so a forward() with another pattern in between would adjust the weights
       for the wrong inputs. */
    const juce::Array<float>& backPropagate (const juce::Array<float>& errors, float actFuncOffset,
                                             float learnRate) override;

private:
    const int numInputs;
    /* Owned here, so the nodes are deleted with the layer. */
    juce::OwnedArray<NeuralNodeSimpleInternal> nodes;
    juce::Array<float> outputs;
    juce::Array<float> inputs;
    juce::Array<float> backErrors;
};

/** A feed-forward network of sigmoid layers trained online by back-propagation.

    Layer sizes [i, h, o] give a layer of h nodes of i inputs and a layer of o nodes of h inputs.
    run() and learn() change the layers' remembered values: one thread at a time.
*/
class NeuralNetworkSimpleInternal : public NeuralNetworkBaseInternal
{
public:
    NeuralNetworkSimpleInternal (const juce::Array<int>& layerSizes, float learnRate, float actFuncOffset);

    /* Counts the input values as a layer although no object stands for them: sizes [4, 8, 3] make
       two layer objects, so this gives 3 and getNumWeightLayers() gives 2. */
    int getNumLayers() const override { return layers.size() + 1; }
    int getNumWeightLayers() const override { return layers.size(); }
    int getNumInputs() const override { return numInputs; }
    int getNumOutputs() const override { return numOutputs; }
    juce::Array<int> getLayerSizes() const override;
    bool matches (int numInputs, int numOutputs) const override;
    int getNumNodes (int layer) const override;
    float getLearnRate() const override { return learnRate; }
    float getActFuncOffset() const override { return actFuncOffset; }
    void setLearnRate (float rate) override { learnRate = rate; }
    void setActFuncOffset (float offset) override { actFuncOffset = offset; }
    /* Returns a copy, which a later learn() does not change. */
    juce::Array<float> getLastErrors() const override { return errors; }
    void randomiseWeights (float range) override;
    void randomiseNodes (float range) override;
    void setNodeWeights (int layer, int node, const juce::Array<float>& weights, float bias) override;
    void setNodeBias (int layer, int node, float bias) override;
    void setNodeWeight (int layer, int node, int index, float value) override;
    void getNodeWeights (int layer, int node, juce::Array<float>& weights, float& bias) const override;
    bool write (const juce::File& file) const override;
    juce::Array<float> run (const juce::Array<float>& inputs) override;
    void learn (const juce::Array<float>& inputs, const juce::Array<float>& targets) override;
    void train (const juce::OwnedArray<NeuralPatternBaseInternal>& patterns, int epochs) override;

    /** The text write() puts in its file. */
    juce::String toText() const;

private:
    /* Index 0 is the first layer with weights, not the inputs. OwnedArray gives a null pointer for
       an index out of range, so a caller must check the result unless it knows the index is valid. */
    NeuralLayerSimpleInternal* layer (int index) const noexcept { return layers[index]; }
    const juce::Array<float>& forward (const juce::Array<float>& inputs);

    /* A plain float, like the offset below: change both on the thread that trains, between calls. */
    float learnRate;
    float actFuncOffset;
    juce::OwnedArray<NeuralLayerSimpleInternal> layers;
    int numInputs = 1;
    int numOutputs = 1;
    juce::Array<float> errors;
};
