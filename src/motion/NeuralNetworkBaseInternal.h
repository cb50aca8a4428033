#pragma once

#include <juce_core/juce_core.h>

/** The interfaces of the small feed-forward network behind NeuralNetworkPatternClassifier: a
    network of layers of nodes, trained by back-propagation on patterns of inputs and targets. */

/** One labelled pattern for training: an input vector and the outputs wanted for it. */
class NeuralPatternBaseInternal
{
public:
    virtual ~NeuralPatternBaseInternal() = default;
    virtual int getNumInputs() const = 0;
    virtual int getNumTargets() const = 0;
    virtual const juce::Array<float>& getInputs() const = 0;
    virtual const juce::Array<float>& getTargets() const = 0;
};

/** One node: a weighted sum of its layer's inputs plus a bias, through an activation function. */
class NeuralNodeBaseInternal
{
public:
    virtual ~NeuralNodeBaseInternal() = default;
    /** Bias and every weight become uniform values in [-range, range]. */
    virtual void randomise (float range) = 0;
    /** Adds a uniform value in [-range, range] to the bias and every weight. */
    virtual void jitter (float range) = 0;
    /** Only when the count equals the node's weight count. */
    virtual void setWeights (const juce::Array<float>& weights, float bias) = 0;
    virtual void setBias (float bias) = 0;
    virtual void setWeight (int index, float value) = 0;
    virtual void getWeights (juce::Array<float>& weights, float& bias) const = 0;
    virtual int getNumWeights() const = 0;
    virtual float feedForward (const juce::Array<float>& inputs) = 0;
    /** Learns from the error of its last output and adds its share of the error to backErrors. */
    virtual void backPropagate (const juce::Array<float>& inputs, float error, float actFuncOffset, float learnRate,
                                juce::Array<float>& backErrors) = 0;
};

/** One layer: its nodes all see the same inputs. */
class NeuralLayerBaseInternal
{
public:
    virtual ~NeuralLayerBaseInternal() = default;
    virtual int getNumNodes() const = 0;
    virtual int getNumInputs() const = 0;
    virtual int getNumOutputs() const = 0;
    virtual void randomiseNodes (float range) = 0;
    virtual void randomiseWeights (float range) = 0;
    virtual void setNodeWeights (int node, const juce::Array<float>& weights, float bias) = 0;
    virtual void setNodeBias (int node, float bias) = 0;
    virtual void setNodeWeight (int node, int index, float value) = 0;
    virtual void getNodeWeights (int node, juce::Array<float>& weights, float& bias) const = 0;
    virtual const juce::Array<float>& forward (const juce::Array<float>& inputs) = 0;
    /** Learns from the errors of its outputs; returns the errors of its inputs. */
    virtual const juce::Array<float>& backPropagate (const juce::Array<float>& errors, float actFuncOffset,
                                                     float learnRate) = 0;
};

/** A network of layers, input side first. */
class NeuralNetworkBaseInternal
{
public:
    virtual ~NeuralNetworkBaseInternal() = default;
    /** The number of layers counting the inputs as one. */
    virtual int getNumLayers() const = 0;
    virtual int getNumWeightLayers() const = 0;
    virtual int getNumInputs() const = 0;
    virtual int getNumOutputs() const = 0;
    /** The number of inputs, then the node count of each layer. */
    virtual juce::Array<int> getLayerSizes() const = 0;
    virtual bool matches (int numInputs, int numOutputs) const = 0;
    virtual int getNumNodes (int layer) const = 0;
    virtual float getLearnRate() const = 0;
    virtual float getActFuncOffset() const = 0;
    virtual void setLearnRate (float rate) = 0;
    virtual void setActFuncOffset (float offset) = 0;
    /** The output errors of the last learning step. */
    virtual juce::Array<float> getLastErrors() const = 0;
    virtual void randomiseWeights (float range) = 0;
    virtual void randomiseNodes (float range) = 0;
    virtual void setNodeWeights (int layer, int node, const juce::Array<float>& weights, float bias) = 0;
    virtual void setNodeBias (int layer, int node, float bias) = 0;
    virtual void setNodeWeight (int layer, int node, int index, float value) = 0;
    virtual void getNodeWeights (int layer, int node, juce::Array<float>& weights, float& bias) const = 0;
    /** Writes the network as text; false when the file could not be written. */
    virtual bool write (const juce::File& file) const = 0;
    virtual juce::Array<float> run (const juce::Array<float>& inputs) = 0;
    virtual void learn (const juce::Array<float>& inputs, const juce::Array<float>& targets) = 0;
    virtual void train (const juce::OwnedArray<NeuralPatternBaseInternal>& patterns, int epochs) = 0;
};
