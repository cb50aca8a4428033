#pragma once

#include "motion/NeuralNetworkSimpleInternal.h"
#include "motion/PatternClassifier.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

/** PatternClassifier over a small feed-forward network: layers of max(numInputs, numClasses) + 1
    and numClasses sigmoid nodes, 500 epochs of online back-propagation towards one-hot targets.
    A class is reported when its output is the largest and above outputThreshold.

    Threads: classify() on one data thread at a time, concurrently with train(), reset() and
    initialise() on the message thread. A prediction never waits: while the network is being
    trained or replaced it answers -1, as it would before any training. The message thread waits at
    most for the one prediction running at that moment.
*/
class NeuralNetworkPatternClassifier : public PatternClassifier
{
public:
    static constexpr int epochs = 500;
    static constexpr float learnRate = 0.25f;
    static constexpr float actFuncOffset = 0.01f;

    NeuralNetworkPatternClassifier (int numInputs, int numClasses);
    ~NeuralNetworkPatternClassifier() override;

    /** A fresh, untrained network. */
    void initialise() override;
    /** Trains the network on all examples; classifications meanwhile answer -1. */
    void train() override;
    void reset() override;
    int classify (const juce::Array<float>& features) override;

    bool isTrained() const;
    float getOutputThreshold() const noexcept { return outputThreshold.load(); }
    void setOutputThreshold (float threshold) noexcept { outputThreshold.store (threshold); }

    /** Calls visitor with the network under the guard; false while it is out for training. */
    bool visitNetwork (const std::function<void (NeuralNetworkSimpleInternal&)>& visitor);

    /** The largest output's index (the first of equals, from 0.0 up), when it exceeds threshold; else -1. */
    static int pickClass (const juce::Array<float>& outputs, float threshold) noexcept;

private:
    std::unique_ptr<NeuralNetworkSimpleInternal> makeNetwork() const;
    std::unique_ptr<NeuralNetworkSimpleInternal> takeNetwork();
    void installNetwork (std::unique_ptr<NeuralNetworkSimpleInternal> newNetwork, bool isTrainedNow);

    std::atomic<float> outputThreshold{0.4f};
    mutable std::mutex networkGuard;
    bool trained = false;                                 // guarded by networkGuard
    std::unique_ptr<NeuralNetworkSimpleInternal> network; // guarded by networkGuard
    juce::OwnedArray<NeuralPatternBaseInternal> trainingPatterns;
};
