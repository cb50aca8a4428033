// Input values through the "DeviceManager" thread: throughput from several
// devices, the time from Device::setInputValue to the listener, and what the
// thread costs while nothing arrives.

#include "common/JuceBenchmarkMain.h"
#include "common/SampleSummary.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "support/TestDevice.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
using zarvin::test::TestDevice;

// A movement input of the test device, standing in for a glove's sensor value.
const juce::Identifier valueInput{"Pitch"};

using Clock = std::chrono::steady_clock;

// The callback writes latenciesNs without a lock. The atomic received is the handover: whoever has
// seen the count through waitFor may read the vector entries that came before it.
struct CountingListener : DeviceInput::Listener
{
    void deviceInputReceived (int, const juce::String&, const DeviceInputValue& v) override
    {
        // The value doubles as the index of its send time: value 7 is timed against sentAt[7], so
        // sentAt needs an element for each value sent. With sentAt null, as in the throughput run,
        // values are only counted.
        if (sentAt != nullptr)
            latenciesNs.push_back (
                std::chrono::duration<double, std::nano> (Clock::now() - (*sentAt)[(size_t) v.value]).count());

        // Counted last, with release order, so that a waiter that sees the new count also sees the
        // latency stored above.
        received.fetch_add (1, std::memory_order_release);
    }
    void deviceInputRemoved (int) override {}
    void deviceInputsChanged() override {}

    std::atomic<int64_t> received{0};
    const std::vector<Clock::time_point>* sentAt = nullptr;
    std::vector<double> latenciesNs;
};

/** A manager with n bench devices, each with the listener on its input. */
struct Rig
{
    // Returns only when the devices exist and the listeners are registered, so that no value is
    // sent before something can count it.
    Rig (int numDevices, CountingListener& listener)
    {
        DeviceManager::registerDeviceType (TestDevice::typeName.toString(), "Test Device",
                                           [] (const juce::ValueTree& node)
                                           { return std::make_shared<TestDevice> (node); });
        manager = DeviceManager::getInstance();
        auto list = root.getOrCreateChildWithName (ModelIds::DEVICEMANGER, nullptr);

        for (int i = 0; i < numDevices; ++i)
            list.appendChild (juce::ValueTree (ModelIds::DEVICE)
                                  .setProperty (DeviceIds::DeviceType, TestDevice::typeName.toString(), nullptr)
                                  .setProperty (DeviceIds::DeviceUniqueId, 10000 + i, nullptr),
                              nullptr);

        manager->loadDevices (root);

        // Polls until the manager reports the full number, because getDeviceAt below needs all of
        // them.
        while (manager->getNumDevices() < numDevices)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        for (int i = 0; i < numDevices; ++i)
        {
            devices.push_back (manager->getDeviceAt (i));
            // The ids repeat the DeviceUniqueId values set in the tree above: device 3 is 10003.
            manager->addInputListenerOnDeviceThread (10000 + i, valueInput.toString(), &listener);
        }

        manager->waitForTaskQueue();
        sync();
    }

    // The rig gives up its own shared pointers before the manager removes the devices, and the
    // singleton goes last, so the next benchmark's Rig starts with a new manager.
    ~Rig()
    {
        devices.clear();
        manager->removeAllDevices();
        manager->waitForTaskQueue();
        DeviceManager::deleteInstance();
    }

    // Blocks until the device thread has run a call queued here. The lambda refers to a local
    // event, which stays valid because wait() holds this frame until the signal; a dropped call
    // would never end the wait.
    void sync()
    {
        juce::WaitableEvent done;
        manager->callOnDeviceThreadWithoutDropping ([&done] { done.signal(); });
        done.wait();
    }

    juce::ValueTree root{ModelIds::ZARVIN};
    DeviceManager* manager = nullptr;
    std::vector<std::shared_ptr<Device>> devices;
};

// Acquire pairs with the listener's release increment. Yielding instead of sleeping keeps the wait
// from adding a timer's delay to the measurement.
void waitFor (const std::atomic<int64_t>& counter, int64_t target)
{
    while (counter.load (std::memory_order_acquire) < target)
        std::this_thread::yield();
}

void BM_ValuesThroughDeviceThread (benchmark::State& state)
{
    const int numDevices = (int) state.range (0);
    // 262144 values, shared out in turn: with 32 devices each gets 8192 per iteration.
    constexpr int valuesPerIteration = 256 * 1024;
    CountingListener listener;
    Rig rig (numDevices, listener);
    int64_t pushed = 0;
    int64_t waitsOnFullQueue = 0;

    for (auto _ : state)
    {
        // One producer feeding every queue in turn; it waits instead of
        // overfilling a queue, so nothing is dropped.
        for (int i = 0; i < valuesPerIteration; ++i)
        {
            auto& device = *rig.devices[(size_t) (i % numDevices)];

            // Only this thread pushes, so the queue can only shrink between the check and the push
            // below.
            while (device.getNumQueuedInputValues() >= DeviceInputValueFifo::capacity - 1)
            {
                ++waitsOnFullQueue;
                std::this_thread::yield();
            }

            // The mask keeps values in 0 to 1023, so i = 1025 sends 1.
            device.setInputValue (valueInput, (float) (i & 1023));
        }

        pushed += valuesPerIteration;
        // The timed part ends with delivery, not with queueing. received is never reset here, so
        // the target is cumulative: 524288 after the second iteration.
        waitFor (listener.received, pushed);
    }

    state.SetItemsProcessed (pushed);
    state.counters["values_per_second"] = benchmark::Counter ((double) pushed, benchmark::Counter::kIsRate);
    state.counters["dropped"] = (double) (pushed - listener.received.load());
    state.counters["producer_waits"] = (double) waitsOnFullQueue;
}

// Only one value is under way at a time, so the latency holds no queueing behind earlier values.
void BM_SetInputValueToListenerLatency (benchmark::State& state)
{
    constexpr int samples = 2000;
    CountingListener listener;
    std::vector<Clock::time_point> sentAt (samples);
    listener.sentAt = &sentAt;
    // Reserved so that push_back in the callback doesn't allocate while being timed. The listener
    // and sentAt are declared before the rig, so they outlive its teardown.
    listener.latenciesNs.reserve (samples);
    Rig rig (1, listener);
    auto& device = *rig.devices.front();
    int64_t sent = 0;

    for (auto _ : state)
    {
        listener.latenciesNs.clear();
        listener.received = 0;
        sent = 0;

        for (int i = 0; i < samples; ++i)
        {
            // Stored before the send, since the listener may read this element as soon as the
            // value is queued.
            sentAt[(size_t) i] = Clock::now();
            device.setInputValue (valueInput, (float) i);
            waitFor (listener.received, ++sent);
            // Let the thread go idle between values, as with a glove's ~100 Hz stream.
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    std::vector<double> latencyUs;

    for (auto ns : listener.latenciesNs)
        latencyUs.push_back (ns / 1000.0);

    // With 2000 samples, p99 is sorted element floor (0.99 * 1999) = 1979.
    zarvin::bench::SampleSummary::of (latencyUs).report (state, "_us");
}

// Processor time of all the process's threads together, so the device thread's share is included.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec / 1e9;
}

/** A program with a device that sends nothing: the share of one core the
    process uses (the sleeping benchmark thread uses none) and how often the
    "DeviceManager" thread looks for work. */
void BM_IdleDeviceThread (benchmark::State& state)
{
    CountingListener listener;
    Rig rig (1, listener);
    // Let the thread settle into its idle rhythm first.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    double cpuSeconds = 0.0, wallSeconds = 0.0;
    uint64_t passes = 0;

    for (auto _ : state)
    {
        const auto passesBefore = rig.manager->getNumLoopPasses();
        const auto cpuBefore = processCpuSeconds();
        const auto start = Clock::now();
        std::this_thread::sleep_for (std::chrono::seconds (3));
        wallSeconds += std::chrono::duration<double> (Clock::now() - start).count();
        cpuSeconds += processCpuSeconds() - cpuBefore;
        passes += rig.manager->getNumLoopPasses() - passesBefore;
    }

    // For example, 0.03 s of processor time over 3 s is 1 percent.
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpuSeconds / wallSeconds;
    state.counters["loop_passes_per_second"] = (double) passes / wallSeconds;
}
} // namespace

// Arg is the number of devices. Real time is used because much of the work happens on another
// thread, which this thread's processor time would miss.
BENCHMARK (BM_ValuesThroughDeviceThread)->Arg (1)->Arg (8)->Arg (32)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SetInputValueToListenerLatency)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_IdleDeviceThread)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return zarvin::bench::runBenchmarksWithJuce (argc, argv);
}
