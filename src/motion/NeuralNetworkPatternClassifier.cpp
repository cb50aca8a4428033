/*
 * Trains a small network on the labelled patterns and turns its outputs into a class index or -1.
 * The network is owned by one pointer behind networkGuard: takeNetwork moves it out and
 * installNetwork puts one in, each updating the trained flag under the same lock. Slow work such
 * as building, training and freeing happens while the network is outside the guard, which keeps
 * the lock short. classify only tries the lock, so it gives up where the other methods wait.
 */
#include "motion/NeuralNetworkPatternClassifier.h"

NeuralNetworkPatternClassifier::NeuralNetworkPatternClassifier (int numInputsToUse, int numClassesToUse)
    : PatternClassifier (numInputsToUse, numClassesToUse)
{
    // The qualified name makes it plain that this class's version runs; an override in a derived
    // class is not reached from a constructor.
    NeuralNetworkPatternClassifier::initialise();
}

NeuralNetworkPatternClassifier::~NeuralNetworkPatternClassifier()
{
    trainingPatterns.clear();
    takeNetwork();
}

std::unique_ptr<NeuralNetworkSimpleInternal> NeuralNetworkPatternClassifier::makeNetwork() const
{
    // Three inputs and two classes give a hidden layer of 4 nodes and an output layer of 2.
    return std::make_unique<NeuralNetworkSimpleInternal> (
        juce::Array<int>{numInputs, juce::jmax (numInputs, numClasses) + 1, numClasses}, learnRate, actFuncOffset);
}

std::unique_ptr<NeuralNetworkSimpleInternal> NeuralNetworkPatternClassifier::takeNetwork()
{
    const std::lock_guard<std::mutex> lock (networkGuard);
    trained = false;
    return std::move (network);
}

void NeuralNetworkPatternClassifier::installNetwork (std::unique_ptr<NeuralNetworkSimpleInternal> newNetwork,
                                                     bool isTrainedNow)
{
    {
        const std::lock_guard<std::mutex> lock (networkGuard);
        std::swap (network, newNetwork);
        trained = isTrainedNow;
    }
    // newNetwork now holds the old one, freed here outside the guard.
}

void NeuralNetworkPatternClassifier::initialise()
{
    installNetwork (makeNetwork(), false);
}

void NeuralNetworkPatternClassifier::reset()
{
    // The old network is freed here, after takeNetwork has released the guard. Until initialise
    // installs a new one, classify finds null and answers -1.
    takeNetwork().reset();
    initialise();
}

void NeuralNetworkPatternClassifier::train()
{
    // The network leaves the guard for the training, so predictions meanwhile find none instead of
    // waiting, and never see half-learnt weights.
    auto trainee = takeNetwork();
    // An existing network is trained further from its present weights; reset first for a fresh
    // start.
    if (trainee == nullptr)
        trainee = makeNetwork();

    trainingPatterns.clear();

    for (const auto* pattern : patterns)
    {
        juce::Array<float> targets;
        targets.insertMultiple (0, 0.0f, numClasses);

        // With three classes, label 1 becomes {0, 1, 0}. A label out of range leaves all targets
        // at 0, teaching the network to report no class.
        if (juce::isPositiveAndBelow (pattern->label, numClasses))
            targets.setUnchecked (pattern->label, 1.0f);

        trainingPatterns.add (new NeuralPatternSimpleInternal (pattern->features, targets));
    }

    trainee->train (trainingPatterns, epochs);
    installNetwork (std::move (trainee), true);
}

int NeuralNetworkPatternClassifier::pickClass (const juce::Array<float>& outputs, float threshold) noexcept
{
    // Outputs {0.3, 0.7, 0.7} with threshold 0.4 give 1, as the strict comparison keeps the first
    // of equals.
    int best = 0;
    float bestValue = 0.0f;

    for (int i = 0; i < outputs.size(); ++i)
        if (outputs.getUnchecked (i) > bestValue)
        {
            best = i;
            bestValue = outputs.getUnchecked (i);
        }

    return bestValue > threshold ? best : -1;
}

int NeuralNetworkPatternClassifier::classify (const juce::Array<float>& features)
{
    // Held through the run as well, because a forward pass writes into the network's own buffers.
    const std::unique_lock<std::mutex> lock (networkGuard, std::try_to_lock);
    if (!lock.owns_lock() || !trained || network == nullptr)
        return -1;

    return pickClass (network->run (features), outputThreshold.load());
}

bool NeuralNetworkPatternClassifier::isTrained() const
{
    const std::lock_guard<std::mutex> lock (networkGuard);
    return trained;
}

bool NeuralNetworkPatternClassifier::visitNetwork (const std::function<void (NeuralNetworkSimpleInternal&)>& visitor)
{
    const std::lock_guard<std::mutex> lock (networkGuard);
    if (network == nullptr)
        return false;

    // Runs with the guard held, so classify answers -1 meanwhile. The visitor must not call a
    // method of this object that locks the guard, since the mutex is not recursive.
    visitor (*network);
    return true;
}
