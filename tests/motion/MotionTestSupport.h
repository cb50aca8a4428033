#pragma once

#include "motion/PostureClassifier.h"
#include "support/MessageLoop.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace zarvin::test
{
/** A feature vector near `level` in every component, jittered by up to +-0.05. */
inline juce::Array<float> postureFrame (int numFeatures, float level, juce::Random& random)
{
    juce::Array<float> values;
    for (int i = 0; i < numFeatures; ++i)
        values.add (level + (random.nextFloat() - 0.5f) * 0.1f);
    return values;
}

/** Records examples of well-separated synthetic postures: posture p sits near levels[p]. */
inline void recordPostures (PostureClassifier& classifier, const std::vector<std::pair<int, float>>& postures,
                            int examplesEach, juce::Random& random)
{
    for (const auto& [posture, level] : postures)
        for (int i = 0; i < examplesEach; ++i)
        {
            classifier.setFeatures (postureFrame (classifier.getNumFeatures(), level, random));
            classifier.addExample (posture);
        }
}

/** Lets the message loop run until the training a classifier started on a worker
    has put its model in place (or was dropped). */
inline bool waitForTraining (const PostureClassifier& classifier)
{
    return pumpUntil ([&classifier] { return !classifier.isTraining(); }, 60000);
}

/** An owner that keeps the stored training set and the posture names in a tree of its own. */
class RecordingPostureOwner : public PostureClassifierOwner
{
public:
    juce::ValueTree& getDeviceState() override { return state; }

    void storePostureTrainingSet (PostureClassifier*, const juce::String& text) override
    {
        state.setProperty ("PostureTrainingSet", text, nullptr);
        ++numStores;
    }

    juce::Value getPostureNameValue (PostureClassifier*, int index) override
    {
        return state.getPropertyAsValue ("PostureName" + juce::String (index + 1), nullptr);
    }

    juce::String getStoredTrainingSet() const { return state["PostureTrainingSet"].toString(); }

    juce::ValueTree state{"DEVICE"};
    int numStores = 0;
};
} // namespace zarvin::test
