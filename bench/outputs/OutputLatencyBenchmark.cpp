// Latency from a value handed to an output to its bytes leaving the program:
// the OSC output's datagram caught on 127.0.0.1, and the MIDI output's bytes
// read from the virtual port. Values arrive at 1000 a second, as from a busy
// device; the calling thread stands in for the "DeviceManager" thread.
// Reported per run: median and 99th percentile latency, the spread of the
// latency (standard deviation) and of the arrival intervals.

#include "OutputCatchers.h"
#include "common/JuceBenchmarkMain.h"
#include "common/SampleSummary.h"
#include "outputs/MidiOutputDevice.h"
#include "outputs/MidiOutputManager.h"
#include "outputs/OscDestinationManager.h"
#include "outputs/OscOutputDevice.h"
#include "outputs/OutputIds.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int valuesPerSecond = 1000;
constexpr int valueCount = 3000; // three seconds of load per run

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now().time_since_epoch()).count();
}

/** Send and arrival times by value index. */
struct Timings
{
    std::vector<int64_t> sentNs = std::vector<int64_t> (valueCount, 0);
    std::vector<std::atomic<int64_t>> arrivedNs = std::vector<std::atomic<int64_t>> (valueCount);

    void arrived (int index)
    {
        if (index >= 0 && index < valueCount)
            arrivedNs[(size_t) index].store (nowNs());
    }

    int numArrived() const
    {
        return (int) std::count_if (arrivedNs.begin(), arrivedNs.end(), [] (auto& t) { return t.load() != 0; });
    }

    void report (benchmark::State& state) const
    {
        std::vector<double> latencyUs, arrivals;

        for (size_t i = 0; i < (size_t) valueCount; ++i)
        {
            if (const auto arrived = arrivedNs[i].load(); arrived != 0)
            {
                latencyUs.push_back ((double) (arrived - sentNs[i]) / 1000.0);
                arrivals.push_back ((double) arrived / 1000.0);
            }
        }

        if (latencyUs.size() < 2)
        {
            state.SkipWithError ("nothing arrived");
            return;
        }

        std::vector<double> intervals;

        for (size_t i = 1; i < arrivals.size(); ++i)
            intervals.push_back (arrivals[i] - arrivals[i - 1]);

        zarvin::bench::SampleSummary::of (latencyUs).report (state, "_us");
        state.counters["interval_jitter_us"] = zarvin::bench::SampleSummary::of (intervals).standardDeviation;
        state.counters["lost"] = double (valueCount - (int) latencyUs.size());
    }
};

/** Hands value i to the output at start + i ms, recording the send time. */
template <typename SendFunction>
void sendAtLoad (Timings& timings, SendFunction&& send)
{
    const auto start = Clock::now();

    for (int i = 0; i < valueCount; ++i)
    {
        std::this_thread::sleep_until (start + std::chrono::microseconds (i * 1'000'000 / valuesPerSecond));
        timings.sentNs[(size_t) i] = nowNs();
        send (i);
    }
}

void waitForArrivals (const Timings& timings)
{
    const auto deadline = Clock::now() + std::chrono::seconds (2);

    while (timings.numArrived() < valueCount && Clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

void ValueToOscDatagram (benchmark::State& state)
{
    for (auto _ : state)
    {
        Timings timings;
        zarvin::bench::OscFloatCatcher catcher ([&] (float value) { timings.arrived ((int) value); });

        juce::ValueTree node (OutputIds::OSCOUTPUT);
        node.setProperty (OutputIds::AddressPattern, "/bench $", nullptr)
            .setProperty (OutputIds::SendPort, catcher.getPort(), nullptr);
        OscOutputDevice output (node);

        sendAtLoad (timings, [&] (int i) { output.sendValue ((float) i); });
        waitForArrivals (timings);
        timings.report (state);
    }

    OscDestinationManager::deleteInstance();
}

void ValueToVirtualPortBytes (benchmark::State& state)
{
    for (auto _ : state)
    {
        Timings timings;
        auto* manager = MidiOutputManager::getInstance();
        manager->createVirtualPort();

        // Pitch bend carries the index in its fourteen bits.
        zarvin::bench::PitchBendCatcher catcher ([&] (int value) { timings.arrived (value); });

        juce::ValueTree node (OutputIds::MIDIOUTPUT);
        node.setProperty (OutputIds::MessageType, (int) MidiOutputDevice::PitchBend, nullptr);
        MidiOutputDevice output (node);

        sendAtLoad (timings, [&] (int i) { output.sendValue ((float) i); });
        waitForArrivals (timings);
        timings.report (state);
        MidiOutputManager::deleteInstance();
    }
}
} // namespace

BENCHMARK (ValueToOscDatagram)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (ValueToVirtualPortBytes)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return zarvin::bench::runBenchmarksWithJuce (argc, argv);
}
