// Classification time per frame of the neural-network pattern classifier beside the SVM one, both
// trained on the same nine postures. Arguments: number of features (8 gloves, 14 hand tracker, 30
// motion suit).

#include "motion/NeuralNetworkPatternClassifier.h"
#include "motion/SVMPatternClassifier.h"

#include "SyntheticPostures.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int numPostures = 9;
constexpr int examplesPerPosture = 20;

/** Both classifiers trained on the same examples, and frames to classify. */
struct BothTrained
{
    explicit BothTrained (int numFeatures)
        : svm (numFeatures, 12)
        , network (numFeatures, 12)
    {
        juce::Random jitter (11);
        for (int p = 0; p < numPostures; ++p)
            for (int e = 0; e < examplesPerPosture; ++e)
            {
                const auto frame = syntheticPostureFrame (p, numFeatures, jitter);
                svm.addExample (frame, p);
                network.addExample (frame, p);
            }

        svm.train();
        network.train();

        for (int i = 0; i < 64; ++i)
            frames.push_back (syntheticPostureFrame (i % numPostures, numFeatures, jitter));
    }

    SVMPatternClassifier svm;
    NeuralNetworkPatternClassifier network;
    std::vector<juce::Array<float>> frames;
};

BothTrained& trainedFor (int numFeatures)
{
    // Made on first use, each once: the network of the larger sizes takes a while to train.
    if (numFeatures == 8)
    {
        static BothTrained eight (8);
        return eight;
    }

    if (numFeatures == 14)
    {
        static BothTrained fourteen (14);
        return fourteen;
    }

    static BothTrained thirty (30);
    return thirty;
}

template <typename Classify>
void classifyFrames (benchmark::State& state, Classify&& classify)
{
    auto& trained = trainedFor ((int) state.range (0));
    size_t i = 0;
    int recognised = 0;

    for (auto _ : state)
    {
        const auto& frame = trained.frames[i % trained.frames.size()];
        const int label = classify (trained, frame);
        recognised += label == (int) (i % trained.frames.size()) % numPostures ? 1 : 0;
        benchmark::DoNotOptimize (label);
        ++i;
    }

    state.counters["recognised"] = benchmark::Counter ((double) recognised / (double) juce::jmax<size_t> (1, i));
}

void NeuralNetworkClassify (benchmark::State& state)
{
    classifyFrames (state, [] (BothTrained& t, const juce::Array<float>& f) { return t.network.classify (f); });
}

void SvmClassifySameExamples (benchmark::State& state)
{
    classifyFrames (state, [] (BothTrained& t, const juce::Array<float>& f) { return t.svm.classify (f); });
}

/** Training time on the message thread: 9 postures of 20 examples. */
void NeuralNetworkTrain (benchmark::State& state)
{
    auto& trained = trainedFor ((int) state.range (0));
    for (auto _ : state)
        trained.network.train();
}

void SvmTrain (benchmark::State& state)
{
    auto& trained = trainedFor ((int) state.range (0));
    for (auto _ : state)
        trained.svm.train();
}
} // namespace

BENCHMARK (NeuralNetworkClassify)->Arg (8)->Arg (14)->Arg (30);
BENCHMARK (SvmClassifySameExamples)->Arg (8)->Arg (14)->Arg (30);
BENCHMARK (NeuralNetworkTrain)->Arg (8)->Unit (benchmark::kMillisecond);
BENCHMARK (SvmTrain)->Arg (8)->Unit (benchmark::kMillisecond);
