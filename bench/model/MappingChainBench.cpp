// Values through the whole mapping chain on the "DeviceManager" thread:
// device input -> input combination -> mapping input (range, warp) ->
// mapping output (gates) -> output device.

#include "common/SampleSummary.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "model/InputCombination.h"
#include "model/MappingInput.h"
#include "model/MappingOutput.h"
#include "model/SceneGate.h"
#include "outputs/OutputDevice.h"
#include "support/OutputMakerHost.h"
#include "support/TestDevice.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace
{
using zarvin::test::TestDevice;

class CountingOutput : public OutputDevice
{
public:
    explicit CountingOutput (const juce::ValueTree& node)
        : OutputDevice (node.getType())
    {
        setTree (node);
    }

    void sendValue (float value) override
    {
        last = value;
        count.fetch_add (1, std::memory_order_release);
    }

    std::atomic<long long> count{0};
    float last = 0.0f;

protected:
    void rebuildFromTree() override { bindMuteAndSolo (getTree()); }
};

struct ActingScene : SceneGate
{
    bool letsMappingsAct() const noexcept override { return true; }
};

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs a job on the "DeviceManager" thread and waits for it, pumping messages. */
void runOnDeviceThread (std::function<void()> job)
{
    std::atomic<bool> done{false};
    DeviceManager::getInstance()->callOnDeviceThreadWithoutDropping (
        [&]
        {
            job();
            done = true;
        });

    while (!done)
        pump (1);
}

/** One device, one mapping input on its movement input (gated by a held
    qualifier, with a warped range), one mapping output with one output. */
struct Chain
{
    // First, so that it outlives every output of the rig.
    zarvin::test::OutputMakerHost outputHost;

    Chain()
    {
        DeviceManager::registerDeviceType (TestDevice::typeName.toString(), "Test Device",
                                           [] (const juce::ValueTree& n) { return std::make_shared<TestDevice> (n); });
        outputHost.setMaker ([] (OutputKind::Number, const juce::ValueTree& n)
                             { return std::make_shared<CountingOutput> (n); });

        juce::ValueTree deviceNode (ModelIds::DEVICE);
        deviceNode.setProperty (DeviceIds::DeviceType, TestDevice::typeName.toString(), nullptr);
        deviceNode.setProperty (DeviceIds::DeviceUniqueId, 12345, nullptr);
        auto* manager = DeviceManager::getInstance();
        manager->createDevice (deviceNode);

        while (manager->getDevice (12345) == nullptr)
            pump (1);

        device = manager->getDevice (12345);

        juce::ValueTree inputNode (ModelIds::MAPPINGINPUT);
        inputNode.setProperty (ModelIds::WarpFactor, 0.5, nullptr);
        auto combinationNode = inputNode.getOrCreateChildWithName (ModelIds::INPUTCOMBINATION, nullptr);
        InputCombination::addInput (combinationNode, 12345, TestDevice::typeName.toString(), "Pitch",
                                    toInt (InputType::movement));
        InputCombination::addInput (combinationNode, 12345, TestDevice::typeName.toString(), "Button",
                                    toInt (InputType::qualifier));
        input = MappingInput::create (inputNode, &scene);

        juce::ValueTree outputNode (ModelIds::MAPPINGOUTPUT);
        outputNode.appendChild (juce::ValueTree (ModelIds::MIDIOUTPUT), nullptr);
        output = std::make_shared<MappingOutput> (outputNode);
        input->connectOutput (output, 0);
        counter = std::dynamic_pointer_cast<CountingOutput> (output->getOutput (0));

        runOnDeviceThread ([] {});
        device->setInputValue ("Button", 1);
        runOnDeviceThread ([] {});
        pump (10);
    }

    ~Chain()
    {
        input->markForDeletion();
        runOnDeviceThread ([this] { input->prepareForDeletion(); });
        pump (10);
        input = nullptr;
        output = nullptr;
        counter = nullptr;
        device = nullptr;
        DeviceManager::deleteInstance();
        pump (10);
    }

    // Values that differ from one to the next, so none is skipped as a repeat.
    static float valueAt (long long i) { return (float) (i % 1000) / 1000.0f; }

    ActingScene scene;
    std::shared_ptr<Device> device;
    std::shared_ptr<MappingInput> input;
    std::shared_ptr<MappingOutput> output;
    std::shared_ptr<CountingOutput> counter;
};

Chain* chain = nullptr;

// The cost of one value on the "DeviceManager" thread: queued, dispatched and
// sent through the chain, timed one by one inside a job on that thread.
void BM_ChainTimePerValue (benchmark::State& state)
{
    constexpr int valuesPerJob = 10000;
    std::vector<double> samples;
    samples.reserve ((size_t) valuesPerJob * 64);
    long long next = 0;

    for (auto _ : state)
    {
        double total = 0.0;
        runOnDeviceThread (
            [&]
            {
                for (int i = 0; i < valuesPerJob; ++i)
                {
                    const auto start = std::chrono::steady_clock::now();
                    chain->device->setInputValue ("Pitch", Chain::valueAt (next++));
                    chain->device->dispatchQueuedInputValues();
                    const auto ns =
                        std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
                    total += ns;
                    samples.push_back (ns);
                }
            });
        state.SetIterationTime (total * 1.0e-9);
        pump (1); // activity notices
    }

    state.SetItemsProcessed ((int64_t) samples.size());
    zarvin::bench::SampleSummary::of (samples).report (state, "_ns");
}
BENCHMARK (BM_ChainTimePerValue)->UseManualTime()->Unit (benchmark::kMicrosecond);

// End to end: a producer thread queues values as fast as the device's queue
// takes them; the "DeviceManager" thread's own loop carries them to the output.
void BM_ChainThroughput (benchmark::State& state)
{
    const long long valuesPerIteration = state.range (0);
    long long next = 0;

    for (auto _ : state)
    {
        const auto target = chain->counter->count.load() + valuesPerIteration;

        for (long long i = 0; i < valuesPerIteration; ++i)
        {
            while (chain->device->getNumQueuedInputValues() >= 1000)
                std::this_thread::yield();

            chain->device->setInputValue ("Pitch", Chain::valueAt (next++));
        }

        while (chain->counter->count.load (std::memory_order_acquire) < target)
            std::this_thread::yield();

        state.PauseTiming();
        pump (1);
        state.ResumeTiming();
    }

    state.SetItemsProcessed (state.iterations() * valuesPerIteration);
}
BENCHMARK (BM_ChainThroughput)->Arg (100000)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    {
        Chain c;
        chain = &c;
        benchmark::RunSpecifiedBenchmarks();
        chain = nullptr;
    }

    benchmark::Shutdown();
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
