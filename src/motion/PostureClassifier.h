#pragma once

#include "motion/PatternClassifier.h"
#include "motion/PostureClassifierOwner.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** The posture recogniser of one input device.

    The device hands every frame of feature values to setFeatures() and then calls
    classifyCurrentFeatures(), on its data thread; a posture is reported once both of the last two raw
    classifications agree, and each change is reported once. Recording examples, training, resetting
    and loading are asked for on the message thread, where the callbacks are also called.

    A training takes seconds for thousands of examples: its model is built on a worker thread from a
    copy of the examples and installed later on the message thread (onTrained). Meanwhile the device
    goes on working and classifies without a model; a reset or a newer training makes it count for
    nothing, and a classifier that has gone by then is left alone.

    Threads: setFeatures() and classifyCurrentFeatures() on one data thread; getCurrentPosture() and
    getOwner() anywhere; everything else on the message thread.
*/
class PostureClassifier
{
public:
    static constexpr int numPostureClasses = 12; // labels 0..11 can be reported
    static constexpr int maxPostures = 9;        // devices offer PostureName1 ... PostureName9
    static constexpr int noPosture = -1;
    static constexpr int nothingNew = -2;
    static constexpr int historySize = 2;
    static constexpr float minimumShare = 0.8f;

    PostureClassifier (int numFeatures, PostureClassifierOwner* owner);
    ~PostureClassifier();

    std::function<void()> onTrained;         // once a training's model is in place
    std::function<void()> onReset;           // whenever the model is dropped
    std::function<void()> onExamplesCleared; // after all examples were removed
    std::function<void()> onExampleRemoved;  // after the newest example was removed
    std::function<void()> onExampleAdded;    // after an example was added

    /** Stores the frame: value i into feature i, 0 where values is shorter; extra values are ignored. */
    void setFeatures (const juce::Array<float>& values) noexcept;

    /** A new posture index 0..11, -1 (noPosture) when the posture ended, or -2 (nothingNew). */
    int classifyCurrentFeatures();

    int getCurrentPosture() const noexcept { return currentPosture.load(); }

    /** A copy of the current feature frame (each value loaded atomically). */
    juce::Array<float> getCurrentFeatures() const;

    /** Records the current frame as an untrained example of that posture; does not train. */
    void addExample (int postureIndex);
    /** Removes the newest example; without examples left, also drops the model. */
    void removeLastExample();
    /** Removes every example of that posture, then trains again. */
    void removeExamples (int postureIndex);
    /** Removes all examples; the model stays. */
    void clearExamples();
    int getNumExamples (int postureIndex) const noexcept;
    int getNumExamples() const noexcept;
    int getNumUntrainedExamples() const noexcept;

    /** Drops the model and starts building a new one from all examples; once it is in place, stores
        the training set through the owner and calls onTrained. Without examples only drops the model. */
    void train();
    /** Drops the model; a training still running counts for nothing. */
    void reset();
    bool isTrained() const noexcept { return trained; }
    /** A training was started and its model is not in place yet. */
    bool isTraining() const noexcept { return pendingTraining != 0; }

    /** Replaces the examples by those of a training-set text and starts a training; an empty text is
        ignored, an undecodable one drops the model and keeps the examples. */
    void loadTrainingSet (const juce::String& text);
    /** The examples as training-set text (the example block in JUCE's base-64 form). */
    juce::String getTrainingSet() const;

    PostureClassifierOwner* getOwner() const noexcept { return owner; }
    int getNumFeatures() const noexcept { return numFeatures; }
    const PatternClassifier& getPatternClassifier() const noexcept { return *classifier; }

    /** The label holding at least minimumShare of the history (labels outside 0..11 count for
        nothing; the lowest label wins a tie), else -1. */
    static int findMajorityPosture (const std::vector<int>& history, float minimumShare) noexcept;

private:
    void dropModel();
    /** What a training saw: the model is stored as the set of exactly these examples. */
    struct TrainedExamples
    {
        uint64_t version = 0;
        int count = 0;
        juce::String trainingSet;
    };

    void finishTraining (PatternClassifier::Training& training, uint64_t generation, const TrainedExamples& seen);

    bool trained = false;
    uint64_t trainingGeneration = 0; // counts the trainings started and the models dropped
    uint64_t pendingTraining = 0;    // the generation of the training in flight, 0 for none
    const int numFeatures;
    std::unique_ptr<std::atomic<float>[]> features;
    std::unique_ptr<PatternClassifier> classifier;
    std::atomic<int> currentPosture{noPosture};
    std::vector<int> history;
    int historyIndex = 0;
    juce::Array<float> frame; // the data thread's copy of the features, allocated once
    PostureClassifierOwner* owner;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PostureClassifier)
    JUCE_DECLARE_NON_COPYABLE (PostureClassifier)
};
