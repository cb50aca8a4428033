#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

/** Classifier of fixed-length feature vectors: keeps labelled examples, trains a model from them and
    classifies a vector into a class index.

    Threads: the examples (and the example block) belong to the message thread. Implementations must
    let classify() run on a data thread while train() or reset() run on the message thread, and must
    not touch the examples in classify().
*/
class PatternClassifier
{
public:
    /** One labelled training example. */
    struct Pattern
    {
        juce::Array<float> features; // numInputs values
        int label = 0;
        bool trained = false; // set once a training included it
    };

    /** Most examples a block may bring: a training's time grows faster than the
        count, so a project cannot keep the program training for long. */
    static constexpr int maxExamplesRead = 5000;

    /** Version text written at the start of every example block; readers skip it. */
    static constexpr const char* exampleBlockVersion = "1.0.8";

    PatternClassifier (int numInputs, int numClasses);
    virtual ~PatternClassifier();

    /** Prepares a fresh untrained model. */
    virtual void initialise() = 0;
    /** Builds the model from all examples. */
    virtual void train() = 0;
    /** Drops the model. */
    virtual void reset() = 0;
    /** The class of one vector, or -1 without a model or when no class qualifies. */
    virtual int classify (const juce::Array<float>& features) = 0;

    /** A training taken out of the classifier, so that the model can be built on
        another thread: made from a copy of the examples, run anywhere, installed
        by the classifier's own thread. */
    class Training
    {
    public:
        virtual ~Training() = default;
        /** Builds the model from the copied examples; touches nothing of the classifier. */
        virtual void run() = 0;
    };

    /** A training of the current examples. This one builds nothing by itself:
        installing it trains in place. */
    virtual std::unique_ptr<Training> prepareTraining() const;
    /** Puts the model a training built in place of the current one. */
    virtual void installTraining (Training& training);

    /** Changes whenever examples are removed or replaced (appending leaves it): while
        it stays, the examples a training saw are still the first ones. */
    uint64_t getExamplesVersion() const noexcept { return examplesVersion; }
    /** Marks the first count examples trained. */
    void markFirstTrained (int count) noexcept;

    int getNumInputs() const noexcept { return numInputs; }
    int getNumClasses() const noexcept { return numClasses; }
    int getNumExamples() const noexcept { return patterns.size(); }
    const Pattern* getExample (int index) const noexcept { return patterns[index]; }

    /** Appends an untrained example; its features are cut or padded with 0 to numInputs values. */
    void addExample (const juce::Array<float>& features, int label);
    /** With more than one example removes the last, otherwise removes all. */
    void removeLastExample();
    /** Removes every example of that label; the others keep their order. */
    void removeExamplesOfClass (int label);
    void clearExamples();
    int getNumExamplesOfClass (int label) const noexcept;
    int getNumUntrainedExamples() const noexcept;
    /** Marks every example trained; returns the number of examples. */
    int markAllTrained() noexcept;
    void trainAndMark();

    /** The example block, little-endian: int32 version length n, the version text, int32 example count,
        int32 numInputs, then per example numInputs float32 features and the int32 label. */
    void writeExamples (juce::MemoryBlock& out) const;

    /** Replaces the examples by those of a block (all untrained), read with this classifier's own
        numInputs. Only examples the block holds completely are read, whatever count it claims,
        and no more than maxExamplesRead. */
    void readExamples (const juce::MemoryBlock& block);

    /** Whether a block from outside is exactly what writeExamples would write for a classifier of
        numInputs inputs and numClasses classes: its own feature count, every example complete and
        nothing after the last, at most maxExamplesRead examples, finite features and labels
        0 .. numClasses - 1. readExamples reads such a block whole. */
    static bool isCompleteExampleBlock (const juce::MemoryBlock& block, int numInputs, int numClasses);

protected:
    const int numInputs;
    const int numClasses;
    juce::OwnedArray<Pattern> patterns;

private:
    uint64_t examplesVersion = 0;

    JUCE_DECLARE_NON_COPYABLE (PatternClassifier)
};
