// Data threads feeding the motion classes while the message thread reconfigures them; run under
// ThreadSanitizer as well.

#include "MotionTestSupport.h"

#include "motion/NeuralNetworkPatternClassifier.h"
#include "motion/OrientationProcessor.h"
#include "motion/PostureClassifier.h"
#include "motion/RangeCalibration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using zarvin::test::postureFrame;
using zarvin::test::RecordingPostureOwner;
using zarvin::test::recordPostures;
using zarvin::test::waitForTraining;

namespace
{
/** Runs body on its own thread until stop() or destruction. */
class DataThread
{
public:
    explicit DataThread (std::function<void()> bodyToRun)
        : body (std::move (bodyToRun))
        , thread (
              [this]
              {
                  // The flag is read between rounds, so a round that has begun is always finished.
                  while (!stopped.load())
                  {
                      body();
                      rounds.fetch_add (1);
                  }
              })
    {
    }

    // A std::thread destroyed while still joinable ends the program, so a test that leaves early
    // through an ASSERT depends on this.
    ~DataThread() { stop(); }

    // May be called twice, as happens when a test stops the thread before the destructor does; the
    // second call finds nothing to join. Once it returns, the caller can read plain variables the
    // body wrote, because join orders those writes before the reads.
    void stop()
    {
        stopped.store (true);
        if (thread.joinable())
            thread.join();
    }

    /** Waits until the body ran at least n more times (or a generous time passed). */
    void waitForRounds (int n)
    {
        // A round already under way counts as the first of the n.
        const auto target = rounds.load() + n;
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (rounds.load() < target && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::yield();
    }

private:
    std::function<void()> body;
    std::atomic<bool> stopped{false};
    std::atomic<int> rounds{0};
    // Declared last because the thread starts in the constructor and uses the three members above
    // at once.
    std::thread thread;
};
} // namespace

// Regression: training or loading replaced the model while a receive thread was predicting with it.
TEST (MotionThreads, ClassifyingWhileTrainingUsesNoTornOrFreedModel)
{
    RecordingPostureOwner owner;
    PostureClassifier classifier (8, &owner);
    juce::Random random (1);
    recordPostures (classifier, {{0, 0.1f}, {1, 0.9f}}, 15, random);
    // The receiver starts with a finished model, so the first replacement already happens under
    // load.
    classifier.train();
    ASSERT_TRUE (waitForTraining (classifier));
    const auto trainingSet = classifier.getTrainingSet();

    // These three belong to the receiver until stop() has joined it, so they need no lock. It has
    // a Random of its own because juce::Random must not be shared between threads without one.
    std::set<int> seen;
    juce::Random dataRandom (2);
    int frameCount = 0;

    DataThread receiver (
        [&]
        {
            // Alternate postures every few frames, as a hand would.
            const float level = (frameCount++ / 4) % 2 == 0 ? 0.1f : 0.9f;
            classifier.setFeatures (postureFrame (8, level, dataRandom));
            seen.insert (classifier.classifyCurrentFeatures());
        });

    // Twelve rounds go through each of the four ways to change the model three times.
    for (int round = 0; round < 12; ++round)
    {
        switch (round % 4)
        {
            case 0:
                classifier.train();
                break;
            case 1:
                classifier.reset();
                break;
            case 2:
                classifier.loadTrainingSet (trainingSet);
                break;
            case 3:
                // The example is made from whatever features the receiver set last and is taken
                // out again before training.
                classifier.addExample (round % 2);
                classifier.removeLastExample();
                classifier.train();
                break;
        }

        // The model is built on a worker and put in place from the message loop.
        ASSERT_TRUE (waitForTraining (classifier));
        // The level changes every 4 frames, so 20 rounds show both postures to the model in place
        // now.
        receiver.waitForRounds (20);
    }

    receiver.stop();
    // Only postures 0 and 1 were recorded, so a higher number could not come from an intact model.
    // The values below 0 are the answers that name no posture.
    for (int result : seen)
        EXPECT_TRUE (result >= -2 && result <= 1) << result;

    EXPECT_TRUE (seen.count (0) == 1 && seen.count (1) == 1); // both postures were recognised meanwhile
}

TEST (MotionThreads, NeuralNetworkAnswersNoneWhileItTrainsOrIsReplaced)
{
    NeuralNetworkPatternClassifier classifier (8, 12);
    juce::Random random (3);

    // Class 0 lies near 0.1 and class 1 near 0.9, far apart compared with the jitter of 0.05.
    for (int e = 0; e < 10; ++e)
    {
        classifier.addExample (postureFrame (8, 0.1f, random), 0);
        classifier.addExample (postureFrame (8, 0.9f, random), 1);
    }

    std::set<int> seen;
    juce::Random dataRandom (4);
    int frameCount = 0;

    DataThread receiver (
        [&]
        {
            const float level = (frameCount++ / 4) % 2 == 0 ? 0.1f : 0.9f;
            seen.insert (classifier.classify (postureFrame (8, level, dataRandom)));
        });

    for (int round = 0; round < 6; ++round)
    {
        if (round % 2 == 0)
            classifier.train();
        else
            classifier.reset();

        receiver.waitForRounds (20);
    }

    // The last round of the loop, number 5, was a reset. Training once more and waiting 20 rounds
    // gives the receiver frames of both levels with a trained network.
    classifier.train();
    receiver.waitForRounds (20);
    receiver.stop();

    for (int result : seen)
        EXPECT_TRUE (result >= -1 && result <= 1) << result;

    EXPECT_TRUE (seen.count (0) == 1 && seen.count (1) == 1);
}

TEST (MotionThreads, ClassifierDestroyedAfterItsDataThreadStops)
{
    for (int i = 0; i < 3; ++i)
    {
        auto classifier = std::make_unique<PostureClassifier> (14, nullptr);
        juce::Random random (i);
        // Recording ends before the receiver exists, and after that only the receiver uses random,
        // so one generator is enough here.
        recordPostures (*classifier, {{2, 0.2f}, {8, 0.8f}}, 5, random);

        // Declared after the classifier and so destroyed before it, even when the ASSERT below
        // leaves the test early.
        DataThread receiver (
            [&]
            {
                classifier->setFeatures (postureFrame (14, 0.2f, random));
                classifier->classifyCurrentFeatures();
            });
        classifier->train();
        ASSERT_TRUE (waitForTraining (*classifier));
        // Waits for frames classified after training, so that the posture read below comes from
        // the new model. The frames lie near 0.2, the level recorded for posture 2.
        receiver.waitForRounds (10);
        receiver.stop();
        EXPECT_EQ (classifier->getCurrentPosture(), 2);
    }
}

TEST (MotionThreads, CalibrationFramesNeverSeeAHalfWrittenTable)
{
    RangeCalibration calibration;

    // Gives every channel the same four floats, so that channels can differ in a frame only if it
    // used parts of two tables.
    const auto tableWithScale = [] (float scale)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < RangeCalibration::numChannels; ++i)
        {
            out.writeFloat (scale);
            out.writeFloat (0.0f);
            out.writeFloat (0.0f);
            out.writeFloat (1.0f / scale);
        }
        return out.getMemoryBlock().toBase64Encoding();
    };

    const auto one = tableWithScale (1.0f), two = tableWithScale (2.0f);
    std::atomic<int> mixedFrames{0};

    DataThread receiver (
        [&]
        {
            juce::Array<float> values;
            for (int i = 0; i < RangeCalibration::numChannels; ++i)
                values.add (1.0f);

            calibration.process (values);
            // Frames seen before a table is in place say nothing about mixing.
            if (calibration.getCalibrationState() != RangeCalibration::finished)
                return;

            // Equal inputs through equal channels must stay equal. A frame caught halfway through
            // a swap would have some channels from scale 1 and others from scale 2.
            for (auto v : values)
                if (v != values[0])
                    mixedFrames.fetch_add (1);
        });

    for (int round = 0; round < 200; ++round)
    {
        calibration.restoreState (round % 2 == 0 ? one : two);
        // The result is not needed; the call reads the table while the receiver is using it.
        calibration.getState();
        // Waits only in every 50th round, so that most swaps follow each other without a pause.
        if (round % 50 == 0)
            receiver.waitForRounds (5);
    }

    receiver.stop();
    EXPECT_EQ (mixedFrames.load(), 0);
}

TEST (MotionThreads, CalibrationStartedWhileFramesArrive)
{
    RangeCalibration calibration;
    juce::Random random (3);
    float level = 0.0f;

    DataThread receiver (
        [&]
        {
            juce::Array<float> values;
            // Climbs from 0 to just above 1 in steps of 0.01 and starts over, so a calibration
            // sees changing values in every channel.
            level = level > 1.0f ? 0.0f : level + 0.01f;
            for (int i = 0; i < RangeCalibration::numChannels; ++i)
                values.add (level);
            calibration.process (values);
        });

    for (int round = 0; round < 20; ++round)
    {
        // Also called while an earlier calibration may still be running, since only every third
        // round cancels.
        calibration.start();
        receiver.waitForRounds (2);
        if (round % 3 == 0)
            calibration.cancelStart();
        receiver.waitForRounds (2);
    }
    receiver.stop();

    // How far the last start got depends on timing, so each of these states is accepted; the test
    // is about the concurrent calls.
    const auto state = calibration.getCalibrationState();
    EXPECT_TRUE (state == RangeCalibration::idle || state == RangeCalibration::calibrating ||
                 state == RangeCalibration::finished);
}

TEST (MotionThreads, ListenersComeAndGoWhileMovementsArrive)
{
    OrientationProcessor processor (50, 200, 50);
    processor.setAxisMode (0);

    struct Counter : OrientationProcessor::Listener
    {
        void directionChanged (OrientationProcessor*, int) override { ++calls; }
        void movementDetected (OrientationProcessor*, int, float) override { ++calls; }
        int calls = 0; // changed only under the processor's listener lock
    };

    // Declared before the receiver, so the counters outlive the thread that calls them.
    Counter counters[4];
    int sample = 0;

    DataThread receiver (
        [&]
        {
            // Two samples of 300 followed by six of 0 form short bursts with rest between them.
            const float burst = (sample++ % 8) < 2 ? 300.0f : 0.0f;
            const float xyz[] = {burst, burst, -burst};
            processor.processGyroscope (xyz);

            Matrix3 m;
            // Turns one degree further with each sample, so the direction keeps changing.
            m.fromAxisAngle ({0, 0, 1}, (float) (sample % 360));
            processor.updateDirection (m);
        });

    for (int round = 0; round < 100; ++round)
    {
        auto& counter = counters[round % 4];
        if (round % 2 == 0)
            processor.addListener (&counter);
        else
            processor.removeListener (&counter);

        // Mode 2 is set in rounds 9, 19 and so on, and the round after each returns to 0.
        processor.setAxisMode (round % 10 == 9 ? 2 : 0);
        if (round % 10 == 0)
            receiver.waitForRounds (16);
    }

    // The counters are plain ints and are read here without the listener lock, so the thread has
    // to be joined first.
    receiver.stop();
    int total = 0;
    for (auto& c : counters)
        total += c.calls;
    // The exact number depends on timing; more than 0 shows that callbacks did arrive.
    EXPECT_GT (total, 0);
}
