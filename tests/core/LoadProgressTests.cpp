/*
 * Drives the static progress calls with a recording listener and compares the fractions it hears.
 * A step is scaled into the innermost open stage, and a fraction that is no higher than the last
 * one is not passed on. Stages and listeners count by scope, so the inner blocks decide what each
 * step means.
 */
#include "core/LoadProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Recorder : LoadProgress::Listener
{
    void loadProgressed (double fraction) override { heard.push_back (fraction); }
    std::vector<double> heard;
};
} // namespace

TEST (LoadProgress, WithoutAListenerNothingIsCounted)
{
    EXPECT_FALSE (LoadProgress::isListened());
    LoadProgress::Stage part (0.0, 0.5);
    LoadProgress::step (1, 2); // nobody to tell
}

TEST (LoadProgress, StepsOfEachStageFillItsShareOfTheWhole)
{
    Recorder recorder;

    {
        LoadProgress::ScopedListener listening (recorder);
        EXPECT_TRUE (LoadProgress::isListened());

        {
            LoadProgress::Stage model (0.0, 0.4);
            LoadProgress::step (1, 4);
            LoadProgress::step (1, 4); // nothing new
            LoadProgress::step (4, 4);
        }

        {
            LoadProgress::Stage views (0.4, 1.0);

            {
                // A stage inside a stage takes a share of its share.
                LoadProgress::Stage first (0.0, 0.5);
                // The outer stage runs from 0.4 to 1.0, so this one runs from 0.4 to 0.7, and half
                // of it is 0.4 + 0.5 * 0.3 = 0.55.
                LoadProgress::step (1, 2);
            }

            LoadProgress::step (0, 3); // progress never goes back
            LoadProgress::step (3, 3);
        }
    }

    // No step gives 0.7: it is heard because the inner stage reports its upper end when it closes.
    const std::vector<double> expected{0.1, 0.4, 0.55, 0.7, 1.0};
    ASSERT_EQ (recorder.heard.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (recorder.heard[i], expected[i], 1.0e-9) << i;

    EXPECT_FALSE (LoadProgress::isListened());
}

TEST (LoadProgress, ABuilderStepsPastEachChildOfItsNode)
{
    Recorder recorder;
    LoadProgress::ScopedListener listening (recorder);
    juce::ValueTree arrangement ("ARRANGEMENT");

    for (int i = 0; i < 4; ++i)
        arrangement.appendChild (juce::ValueTree ("SCENE"), nullptr);

    // The share follows from the child's index in its parent: index 0 of 4 gives 1/4, index 2
    // gives 3/4.
    LoadProgress::stepPast (arrangement.getChild (0));
    LoadProgress::stepPast (arrangement.getChild (2));
    LoadProgress::stepPast (juce::ValueTree ("SCENE")); // belongs to nothing: no step

    EXPECT_EQ (recorder.heard, (std::vector<double>{0.25, 0.75}));
}
