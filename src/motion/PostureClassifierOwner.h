#pragma once

#include <juce_data_structures/juce_data_structures.h>

class PostureClassifier;

/** Implemented by a device that owns posture classifiers: where a classifier stores its training set
    and finds the names of its postures. Called on the message thread. */
class PostureClassifierOwner
{
public:
    virtual ~PostureClassifierOwner() = default;

    /** The device's own state node. */
    virtual juce::ValueTree& getDeviceState() = 0;

    /** Stores text in the device's training-set property (PostureTrainingSet, or the body half's
        property of a device with two classifiers, chosen by source), without an undo transaction. */
    virtual void storePostureTrainingSet (PostureClassifier* source, const juce::String& text) = 0;

    /** A value bound to the name of posture index (PostureName1 for index 0 ... PostureName9). */
    virtual juce::Value getPostureNameValue (PostureClassifier* source, int index) = 0;
};
