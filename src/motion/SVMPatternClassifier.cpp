/*
 * Trains a libsvm model from the stored examples and predicts labels with it. A training has three
 * steps: prepareTraining() copies examples and parameters, run() builds a model from that copy
 * alone, and installTraining() swaps it in; train() does all three in one call. The installed
 * model is the state shared between threads: it is replaced under the exclusive guard and used
 * under the shared one.
 */
#include "motion/SVMPatternClassifier.h"

#include <mutex>
#include <vector>

namespace
{
// The print function is global to libsvm, so setting it once serves all instances.
void silenceLibsvm()
{
    static std::once_flag once;
    std::call_once (once, [] { svm_set_print_string_function ([] (const char*) {}); });
}

// Upper bounds of the stack buffers of one prediction; larger models fall back to the heap.
constexpr int maxStackNodes = 64;
constexpr int maxStackDecisionValues = 512;
} // namespace

struct SVMPatternClassifier::TrainedModel
{
    TrainedModel() = default;
    ~TrainedModel()
    {
        // Runs before the members are destroyed, so the nodes still exist while libsvm frees the
        // model.
        if (model != nullptr)
            svm_free_and_destroy_model (&model);
    }

    std::vector<svm_node> nodes; // must outlive model: its support vectors point in here
    svm_model* model = nullptr;

    JUCE_DECLARE_NON_COPYABLE (TrainedModel)
};

SVMPatternClassifier::SVMPatternClassifier (int numInputsToUse, int numClassesToUse)
    : PatternClassifier (numInputsToUse, numClassesToUse)
{
    silenceLibsvm();

    param.svm_type = C_SVC;
    param.kernel_type = RBF;
    param.degree = 3;
    param.gamma = 7.0;
    param.coef0 = 0.0;
    param.cache_size = 100.0;
    param.eps = 0.001;
    param.C = 100.0;
    param.nr_weight = 0;
    // The weight pointers stay null, so svm_destroy_param() has no arrays to free in the
    // destructor.
    param.weight_label = nullptr;
    param.weight = nullptr;
    param.nu = 0.5;
    param.p = 0.1;
    param.shrinking = 1;
    param.probability = 0;
}

SVMPatternClassifier::~SVMPatternClassifier()
{
    installModel (nullptr);
    svm_destroy_param (&param);
}

void SVMPatternClassifier::initialise()
{
    // Affects trainings prepared from now on; an installed model and a training already prepared
    // keep their values.
    param.kernel_type = RBF;
    param.C = 100.0;
    param.gamma = 7.0;
}

void SVMPatternClassifier::installModel (std::unique_ptr<TrainedModel> newModel)
{
    {
        const std::unique_lock<std::shared_mutex> lock (modelGuard);
        std::swap (model, newModel);
    }
    // newModel now holds the old one, freed here outside the guard.
}

void SVMPatternClassifier::reset()
{
    installModel (nullptr);
}

bool SVMPatternClassifier::hasModel() const
{
    const std::shared_lock<std::shared_mutex> lock (modelGuard);
    return model != nullptr;
}

/** The examples as libsvm's problem, and the model built from them. */
struct SVMPatternClassifier::SvmTraining : Training
{
    void run() override
    {
        const int count = (int) labels.size();

        if (count == 0)
        {
            model.reset();
            return;
        }

        // libsvm copies these row pointers into the model but not the nodes behind them, so rows
        // may end with this call while the nodes must stay with the model.
        std::vector<svm_node*> rows ((size_t) count);

        for (int j = 0; j < count; ++j)
            rows[(size_t) j] = model->nodes.data() + (size_t) j * stride;

        svm_problem problem{};
        problem.l = count;
        problem.y = labels.data();
        problem.x = rows.data();

        model->model = svm_train (&problem, &param);

        if (model->model == nullptr)
            model.reset();
    }

    svm_parameter param{};
    size_t stride = 1;
    std::vector<double> labels;
    std::unique_ptr<TrainedModel> model = std::make_unique<TrainedModel>();
};

std::unique_ptr<PatternClassifier::Training> SVMPatternClassifier::prepareTraining() const
{
    auto training = std::make_unique<SvmTraining>();
    training->param = param;

    const int numExamples = patterns.size();
    if (numExamples == 0)
        return training;

    const int n = patterns.getUnchecked (0)->features.size();
    // One extra node per row holds the terminator: with 8 features the stride is 9 and example 2
    // starts at node 18.
    training->stride = (size_t) n + 1;
    training->model->nodes.resize ((size_t) numExamples * training->stride);
    training->labels.resize ((size_t) numExamples);

    for (int j = 0; j < numExamples; ++j)
    {
        const auto* pattern = patterns.getUnchecked (j);
        auto* row = training->model->nodes.data() + (size_t) j * training->stride;

        for (int k = 0; k < n; ++k)
            row[k] = {k, (double) pattern->features[k]};

        // Index -1 tells libsvm where the row ends.
        row[n] = {-1, 0.0};
        training->labels[(size_t) j] = (double) pattern->label;
    }

    return training;
}

void SVMPatternClassifier::installTraining (Training& training)
{
    // A training made by another kind of classifier throws std::bad_cast here.
    auto& built = dynamic_cast<SvmTraining&> (training);

    // A training that built nothing leaves the installed model in place. Installing moves the
    // model out, so a second call with the same training has no effect.
    if (built.model != nullptr && built.model->model != nullptr)
        installModel (std::move (built.model));
}

void SVMPatternClassifier::train()
{
    // Predictions during the training find no model rather than waiting for it.
    reset();

    if (patterns.size() == 0)
        return;

    auto training = prepareTraining();
    training->run();
    installTraining (*training);
}

int SVMPatternClassifier::classify (const juce::Array<float>& features)
{
    const int count = features.size();

    svm_node stackNodes[maxStackNodes + 1];
    std::vector<svm_node> heapNodes;
    svm_node* nodes = stackNodes;

    if (count > maxStackNodes)
    {
        heapNodes.resize ((size_t) count + 1);
        nodes = heapNodes.data();
    }

    // The indices start at 0 as in prepareTraining(); both must number the features alike, or the
    // kernel would compare different ones.
    for (int i = 0; i < count; ++i)
        nodes[i] = {i, (double) features.getUnchecked (i)};

    nodes[count] = {-1, 0.0};

    // Taken only after the nodes are filled, to keep the hold short, and kept until the return so
    // that the model cannot be freed during the prediction.
    const std::shared_lock<std::shared_mutex> lock (modelGuard, std::try_to_lock);
    if (!lock.owns_lock() || model == nullptr)
        return -1;

    const auto* m = model->model;
    const int numClassesOfModel = svm_get_nr_class (m);
    // One decision value per pair of classes: 4 classes need 6. A single class has no pair, and
    // the minimum of 1 keeps the buffer size above zero.
    const int numValues = std::max (1, numClassesOfModel * (numClassesOfModel - 1) / 2);

    double stackValues[maxStackDecisionValues];
    std::vector<double> heapValues;
    double* values = stackValues;

    // 32 classes need 496 values and fit the stack buffer; 33 need 528 and go to the heap.
    if (numValues > maxStackDecisionValues)
    {
        heapValues.resize ((size_t) numValues);
        values = heapValues.data();
    }

    return (int) svm_predict_values (m, nodes, values);
}

bool SVMPatternClassifier::visitModel (const std::function<void (const svm_model&)>& visitor) const
{
    // Unlike classify(), this waits for the guard. The visitor must not train, reset or install on
    // this classifier, which would need the exclusive guard while this thread holds it shared, nor
    // keep the reference after it returns.
    const std::shared_lock<std::shared_mutex> lock (modelGuard);
    if (model == nullptr)
        return false;

    visitor (*model->model);
    return true;
}
