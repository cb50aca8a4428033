#pragma once

#include "motion/PatternClassifier.h"

#include <libsvm/svm.h>

#include <functional>
#include <memory>
#include <shared_mutex>

/** PatternClassifier over libsvm: C-SVC with an RBF kernel (gamma 7, C 100) on unscaled features.

    Threads: classify() may run on any thread, concurrently with train(), reset() and
    installTraining() on the message thread; a prepared training runs on any thread. A prediction
    holds the model guard shared and never waits: while the model is being dropped or installed it
    answers -1, as it would without a model. Dropping or installing a model waits at most for the
    predictions running at that moment.
*/
class SVMPatternClassifier : public PatternClassifier
{
public:
    SVMPatternClassifier (int numInputs, int numClasses);
    ~SVMPatternClassifier() override;

    void initialise() override;
    /** Drops the old model, trains a new one from all examples outside the guard, then installs it.
        Without examples it only drops the model. */
    void train() override;
    void reset() override;
    int classify (const juce::Array<float>& features) override;

    /** A copy of the examples and the parameters; running it calls svm_train. */
    std::unique_ptr<Training> prepareTraining() const override;
    /** Installs the model the training built, if it built one. */
    void installTraining (Training& training) override;

    bool hasModel() const;
    const svm_parameter& getParameters() const noexcept { return param; }

    /** Calls visitor with the current model under the guard; false when there is no model. For
        measuring and testing against libsvm's own prediction. */
    bool visitModel (const std::function<void (const svm_model&)>& visitor) const;

private:
    /** A libsvm model with the node arrays its support vectors point into. */
    struct TrainedModel;
    struct SvmTraining;

    void installModel (std::unique_ptr<TrainedModel> newModel);

    svm_parameter param{};
    mutable std::shared_mutex modelGuard;
    std::unique_ptr<TrainedModel> model; // guarded by modelGuard
};
