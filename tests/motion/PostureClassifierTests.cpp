/*
 * Checks how a PostureClassifier turns feature frames into posture numbers, and how its examples,
 * its model and the text kept by its owner move together. Examples are taken from the frame set
 * last. train() drops the old model at once and has the new one built on a worker; it is put in
 * place through the message loop, so tests pump that loop before they look for it. Classifying
 * labels each frame, and a vote over two frames decides what is reported. The callback log fixes
 * the order of these events.
 */
#include "MotionTestSupport.h"

#include "core/BackgroundWork.h"
#include "motion/ByteBlock.h"
#include "motion/PostureClassifier.h"

#include <gtest/gtest.h>

#include <iostream>

using zarvin::test::postureFrame;
using zarvin::test::pumpFor;
using zarvin::test::pumpUntil;
using zarvin::test::RecordingPostureOwner;
using zarvin::test::recordPostures;
using zarvin::test::waitForTraining;

namespace
{
constexpr int numFeatures = 8;

/** Counts every callback of a classifier, in the order they come. */
struct CallbackLog
{
    // Takes over the five callbacks, so a log made in the middle of a test starts empty and shows
    // just the calls that follow.
    explicit CallbackLog (PostureClassifier& classifier)
    {
        classifier.onTrained = [this] { calls.add ("trained"); };
        classifier.onReset = [this] { calls.add ("reset"); };
        classifier.onExamplesCleared = [this] { calls.add ("cleared"); };
        classifier.onExampleRemoved = [this] { calls.add ("removed"); };
        classifier.onExampleAdded = [this] { calls.add ("added"); };
    }

    juce::StringArray calls;
};

class PostureClassifierTest : public ::testing::Test
{
protected:
    /** Postures 3 and 5 sit far apart: frames near 0.1 and near 0.9. */
    void trainTwoPostures()
    {
        // Ten examples of each posture, 20 in all; later counts such as 19 after one removal and
        // 21 after one addition start from this.
        recordPostures (classifier, {{3, 0.1f}, {5, 0.9f}}, 10, random);
        classifier.train();
        // A failed ASSERT returns from this helper but not from the test that called it, so a test
        // that cannot go on without a model checks isTrained() itself.
        ASSERT_TRUE (waitForTraining (classifier));
    }

    int classify (float level)
    {
        // Each call is one new frame and so one step of the vote; calling it twice is what makes a
        // posture settle.
        classifier.setFeatures (postureFrame (numFeatures, level, random));
        return classifier.classifyCurrentFeatures();
    }

    // The fixed seed gives each test the same frames on every run.
    juce::Random random{42};
    // Declared before the classifier, which is built with its address and so has to be destroyed
    // first.
    RecordingPostureOwner owner;
    PostureClassifier classifier{numFeatures, &owner};
};
} // namespace

TEST (PostureVote, MajorityOfTheHistory)
{
    struct Case
    {
        std::vector<int> history;
        float share;
        int expected;
    };

    // The largest count among labels 0 to 11 wins if it reaches the share of the whole history. In
    // {1, 1, 1, 2, 2} label 1 has 3 of 5, which meets 0.6 but not 0.61. Entries outside the range,
    // such as -1 and 12, are not counted for a label but still make the history longer, so one 4
    // beside one -1 is just half.
    const std::vector<Case> cases = {
        {{3, 3}, 0.8f, 3},          {{2, 7}, 0.8f, -1},           {{7, 2}, 0.5f, 2}, // equal counts: lowest label
        {{-1, -1}, 0.8f, -1},       {{-1, 4}, 0.8f, -1},          {{12, 12}, 0.8f, -1}, {{11, 11}, 0.8f, 11},
        {{0, 0}, 0.8f, 0},          {{-1, -1}, 0.0f, 0}, // all counts 0: label 0
        {{1, 1, 1, 2, 2}, 0.6f, 1}, {{1, 1, 1, 2, 2}, 0.61f, -1}, {{}, 0.8f, -1},
    };

    for (const auto& c : cases)
        EXPECT_EQ (PostureClassifier::findMajorityPosture (c.history, c.share), c.expected)
            << ::testing::PrintToString (c.history) << " " << c.share;
}

TEST_F (PostureClassifierTest, UntrainedClassifierReportsNothingNew)
{
    EXPECT_FALSE (classifier.isTrained());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (classify (0.1f), PostureClassifier::nothingNew);
    EXPECT_EQ (classifier.getCurrentPosture(), -1);
}

TEST_F (PostureClassifierTest, TwoSeparatedPosturesAreRecognised)
{
    trainTwoPostures();
    ASSERT_TRUE (classifier.isTrained());

    struct Step
    {
        float level;
        int expected;
    };

    // The results tell changes apart: a label is a new posture, -1 means the posture was lost, -2
    // means nothing changed. After posture 5 a single 0.1 frame makes the history {5, 3} and gives
    // -1; the next 0.9 makes it {3, 5}, still without a majority, so -2; the one after that agrees
    // and gives 5 again.
    const std::vector<Step> steps = {
        {0.1f, -2}, {0.1f, 3},  {0.1f, -2}, // a posture needs two agreeing frames, is reported once
        {0.9f, -1}, {0.9f, 5},              // one differing frame ends it; the second gives the new one
        {0.9f, -2}, {0.1f, -1}, {0.9f, -2}, {0.9f, 5},
    };

    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ (classify (steps[i].level), steps[i].expected) << "step " << i;

    EXPECT_EQ (classifier.getCurrentPosture(), 5);
}

TEST_F (PostureClassifierTest, FeaturesArePaddedAndCut)
{
    // The classifier has eight features: two values are filled up with six zeros, and of ten
    // values the last two are dropped. The frame set last is the one addExample() stores.
    classifier.setFeatures ({0.5f, 0.5f});
    classifier.addExample (1);
    classifier.setFeatures ({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    classifier.addExample (2);

    const auto& examples = classifier.getPatternClassifier();
    ASSERT_EQ (examples.getNumExamples(), 2);
    EXPECT_EQ (examples.getExample (0)->features, (juce::Array<float>{0.5f, 0.5f, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ (examples.getExample (1)->features, (juce::Array<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ (examples.getExample (1)->label, 2);
}

TEST_F (PostureClassifierTest, TrainingStoresASetThatLoadsBackTheSameExamples)
{
    CallbackLog log (classifier);
    trainTwoPostures();

    EXPECT_EQ (owner.numStores, 1);
    EXPECT_EQ (owner.getStoredTrainingSet(), classifier.getTrainingSet());
    EXPECT_EQ (classifier.getNumUntrainedExamples(), 0);
    // The reset comes from train() itself, which drops the old model before the new one is built,
    // even when there was none.
    EXPECT_EQ (log.calls.joinIntoString (","), juce::String::repeatedString ("added,", 20) + "reset,trained");

    juce::MemoryBlock block;
    ASSERT_TRUE (ByteBlock::fromBase64Text (owner.getStoredTrainingSet(), block));
    // Seventeen bytes come before the examples. Each example then takes 36 bytes, 32 of them for
    // its eight floats, so 20 examples make a block of 737 bytes.
    EXPECT_EQ (block.getSize(), 4u + 5u + 4u + 4u + 20u * 36u);

    RecordingPostureOwner otherOwner;
    PostureClassifier loaded (numFeatures, &otherOwner);
    // Loading starts a training of its own, which is why the second owner also gets a set stored.
    loaded.loadTrainingSet (owner.getStoredTrainingSet());
    ASSERT_TRUE (waitForTraining (loaded));

    EXPECT_TRUE (loaded.isTrained());
    EXPECT_EQ (loaded.getTrainingSet(), classifier.getTrainingSet());
    EXPECT_EQ (loaded.getNumExamples (3), 10);
    EXPECT_EQ (loaded.getNumExamples (5), 10);
    EXPECT_EQ (otherOwner.getStoredTrainingSet(), owner.getStoredTrainingSet());

    // A new classifier has an empty vote, so the first frame settles nothing and the result of the
    // second one is checked.
    loaded.setFeatures (postureFrame (numFeatures, 0.9f, random));
    loaded.classifyCurrentFeatures();
    EXPECT_EQ (loaded.classifyCurrentFeatures(), 5);
}

TEST_F (PostureClassifierTest, LoadingTexts)
{
    trainTwoPostures();
    const auto stored = classifier.getTrainingSet();
    CallbackLog log (classifier);

    classifier.loadTrainingSet ({}); // ignored
    EXPECT_TRUE (classifier.isTrained());
    EXPECT_TRUE (log.calls.isEmpty());

    classifier.loadTrainingSet ("not a block"); // drops the model, keeps the examples
    EXPECT_FALSE (classifier.isTrained());
    EXPECT_EQ (log.calls.joinIntoString (","), "reset");
    EXPECT_EQ (classifier.getNumExamples(), 20);

    // The number before the dot is the byte count of the block. Four characters carry three bytes,
    // so two thousand million cannot be true, and the examples held before stay in place.
    classifier.loadTrainingSet ("2000000000.AAAA"); // claims far more than it carries: refused
    EXPECT_FALSE (classifier.isTrained());
    EXPECT_EQ (classifier.getNumExamples(), 20);

    log.calls.clear();
    classifier.loadTrainingSet (stored);
    ASSERT_TRUE (waitForTraining (classifier));
    EXPECT_TRUE (classifier.isTrained());
    // The first reset belongs to the load, which drops the model before it reads the text, and the
    // second to the training that follows.
    EXPECT_EQ (log.calls.joinIntoString (","), "reset,reset,trained");
}

TEST_F (PostureClassifierTest, RemovingExamples)
{
    trainTwoPostures();
    CallbackLog log (classifier);

    // Stores the last recorded frame again under a new label. It keeps the set from running empty
    // when postures 5 and 3 are removed below.
    classifier.addExample (7);
    EXPECT_EQ (classifier.getNumUntrainedExamples(), 1);

    classifier.removeExamples (5); // retrains without posture 5
    ASSERT_TRUE (waitForTraining (classifier));
    EXPECT_EQ (classifier.getNumExamples (5), 0);
    EXPECT_EQ (classifier.getNumExamples (3), 10);
    EXPECT_TRUE (classifier.isTrained());
    // One store for the first training and one for the training that the removal started.
    EXPECT_EQ (owner.numStores, 2);

    classifier.removeExamples (3);
    ASSERT_TRUE (waitForTraining (classifier));
    classifier.removeExamples (7); // nothing left: only resets, the stored set stays
    EXPECT_FALSE (classifier.isTrained());
    // Removing posture 3 left one example to train on, which made the third store. Removing
    // posture 7 leaves nothing to train, so the count stays at 3.
    EXPECT_EQ (owner.numStores, 3);
    EXPECT_EQ (log.calls.joinIntoString (","), "added,reset,trained,reset,trained,reset");
}

TEST_F (PostureClassifierTest, RemovingTheLastExampleDropsTheModel)
{
    classifier.setFeatures (postureFrame (numFeatures, 0.5f, random));
    classifier.addExample (1);
    classifier.train();
    ASSERT_TRUE (waitForTraining (classifier));
    ASSERT_TRUE (classifier.isTrained());

    CallbackLog log (classifier);
    classifier.removeLastExample();
    EXPECT_EQ (classifier.getNumExamples(), 0);
    EXPECT_FALSE (classifier.isTrained());
    EXPECT_EQ (log.calls.joinIntoString (","), "removed,reset");

    log.calls.clear();
    classifier.removeLastExample(); // none left: still reported
    EXPECT_EQ (log.calls.joinIntoString (","), "removed,reset");
}

TEST_F (PostureClassifierTest, RemovingOneOfSeveralExamplesKeepsTheModel)
{
    trainTwoPostures();
    CallbackLog log (classifier);
    // With examples left the model stays as it is and nothing is retrained, unlike
    // removeExamples() for a whole posture.
    classifier.removeLastExample();
    EXPECT_EQ (classifier.getNumExamples(), 19);
    EXPECT_TRUE (classifier.isTrained());
    EXPECT_EQ (log.calls.joinIntoString (","), "removed");
}

TEST_F (PostureClassifierTest, ClearingExamplesKeepsTheModel)
{
    trainTwoPostures();
    CallbackLog log (classifier);
    classifier.clearExamples();

    EXPECT_EQ (classifier.getNumExamples(), 0);
    EXPECT_TRUE (classifier.isTrained());
    EXPECT_EQ (log.calls.joinIntoString (","), "cleared");

    // The model holds what it learned without the examples, so two agreeing frames still give
    // posture 3.
    classify (0.1f);
    EXPECT_EQ (classify (0.1f), 3);
}

TEST_F (PostureClassifierTest, ResetAndTrainingLeaveTheVoteAlone)
{
    trainTwoPostures();
    classify (0.1f);
    ASSERT_EQ (classify (0.1f), 3);

    classifier.reset();
    EXPECT_FALSE (classifier.isTrained());
    // The posture reported last belongs to the vote, not to the model; it changes with the next
    // classified frames.
    EXPECT_EQ (classifier.getCurrentPosture(), 3);
    EXPECT_EQ (classify (0.1f), -1); // no model: raw -1 breaks the agreement
    EXPECT_EQ (classify (0.1f), -2);
}

TEST_F (PostureClassifierTest, ClassificationDuringTrainingFindsNoModel)
{
    trainTwoPostures();
    classify (0.1f);
    ASSERT_EQ (classify (0.1f), 3);

    // onReset comes after the old model is dropped and before the new one is trained.
    std::vector<int> duringTraining;
    // Runs inside train(), on the same thread, so both results are there as soon as train()
    // returns. The first frame without a model breaks the agreement on posture 3, and the second
    // has nothing new to tell.
    classifier.onReset = [&]
    {
        duringTraining.push_back (classify (0.1f));
        duringTraining.push_back (classify (0.1f));
    };
    classifier.train();
    EXPECT_EQ (duringTraining, (std::vector<int>{-1, -2}));

    // The model is built on a worker: until it is in place the data thread finds none.
    EXPECT_EQ (classify (0.1f), -2);
    ASSERT_TRUE (waitForTraining (classifier));
    // The vote still holds a frame that was classified without a model, so one frame is needed to
    // push it out before two can agree.
    classify (0.1f);
    EXPECT_EQ (classify (0.1f), 3);
}

TEST_F (PostureClassifierTest, WithoutOwnerTrainingStillWorks)
{
    PostureClassifier ownerless (2, nullptr);
    ownerless.setFeatures ({0.1f, 0.1f});
    ownerless.addExample (0);
    ownerless.setFeatures ({0.9f, 0.9f});
    ownerless.addExample (1);
    ownerless.train();
    ASSERT_TRUE (waitForTraining (ownerless));
    EXPECT_TRUE (ownerless.isTrained());
    EXPECT_EQ (ownerless.getOwner(), nullptr);
}

TEST_F (PostureClassifierTest, OwnerGivesPostureNames)
{
    auto name = owner.getPostureNameValue (&classifier, 0);
    name = "Fist";
    // Posture indices start at 0 and the property names at 1, so index 0 is written to
    // PostureName1.
    EXPECT_EQ (owner.getDeviceState()["PostureName1"].toString(), "Fist");
    EXPECT_EQ (classifier.getOwner(), &owner);
}

//==============================================================================
// Thousands of examples take seconds to train: the model is built on a worker
// while the message thread goes on, and handed back only where it still fits.

namespace
{
/** A training set of n examples of two postures, as a project stores it. */
juce::String trainingSetOf (int n, juce::Random& random)
{
    // Needs neither an owner nor a training: the text is made from the examples alone.
    PostureClassifier source (numFeatures, nullptr);

    for (int i = 0; i < n; ++i)
    {
        source.setFeatures (postureFrame (numFeatures, i % 2 == 0 ? 0.1f : 0.9f, random));
        source.addExample (i % 2 == 0 ? 3 : 5);
    }

    return source.getTrainingSet();
}
} // namespace

TEST_F (PostureClassifierTest, ALargeSetLoadsAtOnceAndTrainsAwayFromTheMessageThread)
{
    // The largest set a load accepts, and so the longest training that a loaded file can start.
    const auto set = trainingSetOf (PatternClassifier::maxExamplesRead, random);
    CallbackLog log (classifier);

    // Measures just the call to loadTrainingSet(), which is the time the message thread is held;
    // the time until the model is in place is taken from the same start.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    classifier.loadTrainingSet (set);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    // The examples are there at once; the model comes once the worker is done.
    EXPECT_EQ (classifier.getNumExamples(), PatternClassifier::maxExamplesRead);
    EXPECT_TRUE (classifier.isTraining());
    EXPECT_FALSE (classifier.isTrained());
    EXPECT_EQ (log.calls.joinIntoString (","), "reset,reset");
    EXPECT_EQ (owner.numStores, 0);
    // No model yet and no posture reported before, so there is nothing to lose and the answer is
    // -2, not -1.
    EXPECT_EQ (classify (0.9f), -2);

    ASSERT_TRUE (waitForTraining (classifier));
    const auto trainedAfter = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_TRUE (classifier.isTrained());
    EXPECT_EQ (classifier.getNumUntrainedExamples(), 0);
    // The text goes through loading, training and storing without a change in a single character.
    EXPECT_EQ (owner.getStoredTrainingSet(), set);
    EXPECT_EQ (log.calls.joinIntoString (","), "reset,reset,trained");
    classify (0.9f);
    EXPECT_EQ (classify (0.9f), 5);

    std::cout << "loading " << PatternClassifier::maxExamplesRead << " examples held the message thread "
              << juce::String (elapsed, 1) << " ms; the model was in place after " << juce::String (trainedAfter, 1)
              << " ms" << std::endl;
}

TEST_F (PostureClassifierTest, AResetOrANewerTrainingMakesARunningOneCountForNothing)
{
    recordPostures (classifier, {{3, 0.1f}, {5, 0.9f}}, 10, random);

    // Reset while the model is built: no model comes back, nothing is stored.
    classifier.train();
    // Comes while the training just started has not been handed back; isTraining() turns false at
    // once, whether or not the worker has finished.
    classifier.reset();
    EXPECT_FALSE (classifier.isTraining());
    pumpFor (300);
    // An idle worker is not the end of it: a result may still wait in the message loop. Pumping on
    // afterwards gives a wrongly kept model the chance to show up.
    ASSERT_TRUE (pumpUntil ([] { return BackgroundWork::getNumJobs() == 0; }));
    pumpFor (100);
    EXPECT_FALSE (classifier.isTrained());
    EXPECT_EQ (owner.numStores, 0);
    classify (0.1f);
    EXPECT_EQ (classify (0.1f), -2);

    // Two trainings in a row: only the second one's model is installed, once.
    CallbackLog log (classifier);
    classifier.train();
    recordPostures (classifier, {{7, 0.5f}}, 10, random);
    classifier.train();
    ASSERT_TRUE (waitForTraining (classifier));
    ASSERT_TRUE (pumpUntil ([] { return BackgroundWork::getNumJobs() == 0; }));
    pumpFor (100);
    // Each train() resets at once, but just the second one reports a model. A log with "trained"
    // twice, or a store count of 2, would mean that the outdated result had been accepted.
    EXPECT_EQ (log.calls.joinIntoString (","),
               juce::String ("reset,") + juce::String::repeatedString ("added,", 10) + "reset,trained");
    EXPECT_EQ (owner.numStores, 1);
    classify (0.5f);
    EXPECT_EQ (classify (0.5f), 7);
}

TEST_F (PostureClassifierTest, ExamplesAddedWhileTrainingStayUntrained)
{
    recordPostures (classifier, {{3, 0.1f}, {5, 0.9f}}, 10, random);
    classifier.train();
    // Taken before the extra example is added, so it can be compared with the set that reaches the
    // owner.
    const auto trainedSet = classifier.getTrainingSet();
    classifier.addExample (7);
    ASSERT_TRUE (waitForTraining (classifier));

    EXPECT_TRUE (classifier.isTrained());
    EXPECT_EQ (classifier.getNumExamples(), 21);
    EXPECT_EQ (classifier.getNumUntrainedExamples(), 1) << "the model does not hold the example added meanwhile";
    EXPECT_EQ (owner.getStoredTrainingSet(), trainedSet) << "the set stored is the one trained";
}

TEST (PostureClassifierTraining, AClassifierGoneBeforeItsModelIsBuiltIsLeftAlone)
{
    juce::Random random (7);
    RecordingPostureOwner owner;
    auto classifier = std::make_unique<PostureClassifier> (numFeatures, &owner);
    // Lives outside the classifier, so that the callback has something to set and the test
    // something to read after the classifier is gone.
    bool trainedCalled = false;
    classifier->onTrained = [&trainedCalled] { trainedCalled = true; };
    classifier->loadTrainingSet (trainingSetOf (2000, random));
    ASSERT_TRUE (classifier->isTraining());

    // Destroys the classifier through its unique_ptr; this is not the reset() that drops a model.
    classifier.reset();
    ASSERT_TRUE (pumpUntil ([] { return BackgroundWork::getNumJobs() == 0; }, 60000));
    // Lets a result still queued for the message loop arrive, so that its handling without a
    // classifier is covered too.
    pumpFor (200);
    EXPECT_FALSE (trainedCalled);
    EXPECT_EQ (owner.numStores, 0);
}
