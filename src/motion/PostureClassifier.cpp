/*
 * Turns feature values into a steady posture and manages the examples and the model behind it.
 * Features arrive through atomics, each classification goes into a ring of recent results, and
 * only a change of the majority is returned. Training runs on a copy in the background, and a
 * generation number, raised whenever the model is dropped or a training starts, decides whether a
 * result may still be installed.
 */
#include "motion/PostureClassifier.h"

#include "core/BackgroundWork.h"
#include "motion/ByteBlock.h"
#include "motion/SVMPatternClassifier.h"

#include <algorithm>

namespace
{
void call (const std::function<void()>& callback)
{
    // Calling an empty std::function throws, so unset callbacks are skipped here.
    if (callback)
        callback();
}
} // namespace

PostureClassifier::PostureClassifier (int numFeaturesToUse, PostureClassifierOwner* ownerToUse)
    : numFeatures (std::max (0, numFeaturesToUse))
    , features (new std::atomic<float>[(size_t) numFeatures])
    , classifier (std::make_unique<SVMPatternClassifier> (numFeatures, numPostureClasses))
    , history ((size_t) historySize, noPosture)
    , owner (ownerToUse)
{
    for (int i = 0; i < numFeatures; ++i)
        features[(size_t) i].store (0.0f);

    frame.resize (numFeatures);
}

PostureClassifier::~PostureClassifier() = default;

void PostureClassifier::setFeatures (const juce::Array<float>& values) noexcept
{
    // Each value is atomic but the set is not: a classification running meanwhile may mix old and
    // new values. Missing values become 0.
    for (int i = 0; i < numFeatures; ++i)
        features[(size_t) i].store (values[i]);
}

int PostureClassifier::classifyCurrentFeatures()
{
    if (classifier == nullptr)
        return nothingNew;

    for (int i = 0; i < numFeatures; ++i)
        frame.setUnchecked (i, features[(size_t) i].load());

    // Overwrites the oldest result. The ring starts full of noPosture, so even right after the
    // start a posture must fill its share of the whole ring.
    history[(size_t) historyIndex] = classifier->classify (frame);
    historyIndex = (historyIndex + 1) % historySize;

    const int vote = findMajorityPosture (history, minimumShare);
    if (vote == currentPosture.load())
        return nothingNew;

    currentPosture.exchange (vote);
    return vote;
}

int PostureClassifier::findMajorityPosture (const std::vector<int>& entries, float share) noexcept
{
    if (entries.empty())
        return noPosture;

    int counts[numPostureClasses] = {};
    for (const int label : entries)
        if (label >= 0 && label < numPostureClasses)
            ++counts[label];

    int best = 0;
    for (int label = 1; label < numPostureClasses; ++label)
        if (counts[label] > counts[best])
            best = label;

    // Entries outside the class range still count in the size: with five of class 0 and five out
    // of range the share is 0.5, enough for a limit of 0.5 but not for 0.6. On a tie the lower
    // class wins, as the comparison above is strict.
    return (float) counts[best] / (float) entries.size() >= share ? best : noPosture;
}

juce::Array<float> PostureClassifier::getCurrentFeatures() const
{
    juce::Array<float> values;
    values.resize (numFeatures);

    for (int i = 0; i < numFeatures; ++i)
        values.setUnchecked (i, features[(size_t) i].load());

    return values;
}

void PostureClassifier::addExample (int postureIndex)
{
    classifier->addExample (getCurrentFeatures(), postureIndex);
    call (onExampleAdded);
}

void PostureClassifier::removeLastExample()
{
    classifier->removeLastExample();
    call (onExampleRemoved);

    // While examples remain, the model stays as it was and may still include the removed one until
    // the next train().
    if (classifier->getNumExamples() == 0)
        dropModel();
}

void PostureClassifier::removeExamples (int postureIndex)
{
    classifier->removeExamplesOfClass (postureIndex);
    // With no example left, this only drops the model.
    train();
}

void PostureClassifier::clearExamples()
{
    classifier->clearExamples();
    call (onExamplesCleared);
}

int PostureClassifier::getNumExamples (int postureIndex) const noexcept
{
    return classifier->getNumExamplesOfClass (postureIndex);
}

int PostureClassifier::getNumExamples() const noexcept
{
    return classifier->getNumExamples();
}

int PostureClassifier::getNumUntrainedExamples() const noexcept
{
    return classifier->getNumUntrainedExamples();
}

void PostureClassifier::dropModel()
{
    classifier->reset();
    trained = false;
    // Makes finishTraining() discard a training still running, which would otherwise bring back a
    // model after the drop.
    ++trainingGeneration;
    pendingTraining = 0;
    call (onReset);
}

void PostureClassifier::reset()
{
    dropModel();
}

void PostureClassifier::train()
{
    // The model goes first, so the data thread answers "no posture" during the training instead of
    // waiting for it.
    dropModel();

    if (classifier->getNumExamples() == 0)
        return;

    std::shared_ptr<PatternClassifier::Training> training = classifier->prepareTraining();
    const auto generation = ++trainingGeneration;
    // Taken now because examples may change during the training; the text stored at the end must
    // describe the ones this model is built from.
    auto seen = std::make_shared<TrainedExamples>();
    seen->version = classifier->getExamplesVersion();
    seen->count = classifier->getNumExamples();
    seen->trainingSet = getTrainingSet();
    pendingTraining = generation;

    // The first function holds only the training, so it does not need this object to live on. The
    // weak reference is null if the classifier was deleted meanwhile, and the result is then
    // dropped.
    BackgroundWork::run ([training] { training->run(); },
                         [self = juce::WeakReference<PostureClassifier> (this), training, generation, seen]
                         {
                             if (auto* classifierLeft = self.get())
                                 classifierLeft->finishTraining (*training, generation, *seen);
                         });
}

void PostureClassifier::finishTraining (PatternClassifier::Training& training, uint64_t generation,
                                        const TrainedExamples& seen)
{
    // A reset or a newer training came since: this model is out of date.
    if (generation != trainingGeneration)
        return;

    pendingTraining = 0;
    classifier->installTraining (training);

    // Examples recorded while it trained are not in this model: they stay untrained,
    // and are stored by the next training, as they would be after a training.
    if (seen.version == classifier->getExamplesVersion())
        classifier->markFirstTrained (seen.count);

    trained = true;

    if (owner != nullptr)
        owner->storePostureTrainingSet (this, seen.trainingSet);

    call (onTrained);
}

void PostureClassifier::loadTrainingSet (const juce::String& text)
{
    if (text.isEmpty())
        return;

    // Comes before the decoding, so text that cannot be decoded leaves no model but keeps the
    // current examples. After a successful read train() drops the model again, so onReset is
    // called twice.
    dropModel();

    juce::MemoryBlock block;
    if (!ByteBlock::fromBase64Text (text, block))
        return;

    classifier->readExamples (block);
    train();
}

juce::String PostureClassifier::getTrainingSet() const
{
    juce::MemoryBlock block;
    classifier->writeExamples (block);
    // This is JUCE's own text form with the size in front, not standard base64.
    return block.toBase64Encoding();
}
