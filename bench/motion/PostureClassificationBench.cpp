// Classification time per frame of a trained posture model, beside libsvm's own svm_predict on the
// very same model. Arguments: number of features (8 gloves, 14 hand tracker, 30 motion suit).

#include "motion/PostureClassifier.h"
#include "motion/SVMPatternClassifier.h"

#include "SyntheticPostures.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int numPostures = 9;
constexpr int examplesPerPosture = 20;

/** A classifier trained on 9 postures of 20 examples each, and frames to classify. */
struct TrainedPostures
{
    explicit TrainedPostures (int numFeaturesToUse)
        : numFeatures (numFeaturesToUse)
        , classifier (numFeatures, nullptr)
    {
        juce::Random jitter (7);
        for (int p = 0; p < numPostures; ++p)
            for (int e = 0; e < examplesPerPosture; ++e)
            {
                classifier.setFeatures (syntheticPostureFrame (p, numFeatures, jitter));
                classifier.addExample (p);
            }
        classifier.train();

        for (int i = 0; i < 64; ++i)
            frames.push_back (syntheticPostureFrame (i % numPostures, numFeatures, jitter));
    }

    const SVMPatternClassifier& svm() const
    {
        return dynamic_cast<const SVMPatternClassifier&> (classifier.getPatternClassifier());
    }

    int numFeatures;
    PostureClassifier classifier;
    std::vector<juce::Array<float>> frames;
};

TrainedPostures& trainedFor (int numFeatures)
{
    static TrainedPostures eight (8), fourteen (14), thirty (30);
    return numFeatures == 8 ? eight : numFeatures == 14 ? fourteen : thirty;
}

/** The device's whole per-frame path: store the frame, classify, vote. */
void PostureClassifierFrame (benchmark::State& state)
{
    auto& trained = trainedFor ((int) state.range (0));
    size_t i = 0;

    for (auto _ : state)
    {
        trained.classifier.setFeatures (trained.frames[i++ % trained.frames.size()]);
        benchmark::DoNotOptimize (trained.classifier.classifyCurrentFeatures());
    }
}

/** SVMPatternClassifier::classify alone. */
void SvmClassify (benchmark::State& state)
{
    auto& trained = trainedFor ((int) state.range (0));
    auto& svm = const_cast<SVMPatternClassifier&> (trained.svm());
    size_t i = 0;

    for (auto _ : state)
        benchmark::DoNotOptimize (svm.classify (trained.frames[i++ % trained.frames.size()]));
}

/** libsvm's svm_predict on the same model, with the node arrays built beforehand. */
void LibsvmPredict (benchmark::State& state)
{
    auto& trained = trainedFor ((int) state.range (0));

    std::vector<std::vector<svm_node>> nodes;
    for (const auto& frame : trained.frames)
    {
        std::vector<svm_node> row;
        for (int k = 0; k < frame.size(); ++k)
            row.push_back ({k, frame[k]});
        row.push_back ({-1, 0.0});
        nodes.push_back (std::move (row));
    }

    trained.svm().visitModel (
        [&] (const svm_model& model)
        {
            size_t i = 0;
            for (auto _ : state)
                benchmark::DoNotOptimize (svm_predict (&model, nodes[i++ % nodes.size()].data()));

            state.counters["supportVectors"] = svm_get_nr_sv (&model);
        });
}
} // namespace

BENCHMARK (PostureClassifierFrame)->Arg (8)->Arg (14)->Arg (30);
BENCHMARK (SvmClassify)->Arg (8)->Arg (14)->Arg (30);
BENCHMARK (LibsvmPredict)->Arg (8)->Arg (14)->Arg (30);

BENCHMARK_MAIN();
