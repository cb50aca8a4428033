#pragma once

#include <juce_core/juce_core.h>

/** A frame of one synthetic posture: its own fixed centre per feature plus a little jitter. */
inline juce::Array<float> syntheticPostureFrame (int posture, int numFeatures, juce::Random& jitter)
{
    juce::Random centres (1000 + posture);
    juce::Array<float> values;
    for (int i = 0; i < numFeatures; ++i)
        values.add (centres.nextFloat() + (jitter.nextFloat() - 0.5f) * 0.05f);
    return values;
}
