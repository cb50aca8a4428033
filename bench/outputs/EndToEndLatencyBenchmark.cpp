// End to end, as a glove's value travels: an OSC datagram sent to 127.0.0.1
// is read by the "OscReceiver" thread and set on a device input, the
// "DeviceManager" thread carries it through a mapping input and a mapping
// output, and the output sends it on: (a) an OSC datagram caught by a UDP
// socket on 127.0.0.1, (b) MIDI bytes read from the virtual port by a peer.
// Values arrive at 1000 a second. Reported per run: median and 99th
// percentile latency, its spread (jitter, the standard deviation), losses,
// and the median and 99th percentile of the first two stages.

#include "OutputCatchers.h"
#include "common/JuceBenchmarkMain.h"
#include "common/SampleSummary.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "devices/OscReceiver.h"
#include "model/InputCombination.h"
#include "model/MappingInput.h"
#include "model/MappingOutput.h"
#include "model/SceneGate.h"
#include "outputs/MidiOutputDevice.h"
#include "outputs/MidiOutputManager.h"
#include "outputs/OscDestinationManager.h"
#include "outputs/OutputDeviceFactory.h"
#include "outputs/OutputIds.h"
#include "support/TestDevice.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using zarvin::test::TestDevice;

constexpr int valuesPerSecond = 1000;
constexpr int valueCount = 3000; // three seconds of load per run
constexpr int deviceId = 12345;

// Value i travels as the input value (i + 1) / 4096, which the mapping's
// output range 0..4096 turns back into i + 1 exactly: the arriving value names
// its index. (A first value of 0 would not differ from the mapping's start.)
constexpr float indexScale = 4096.0f;

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now().time_since_epoch()).count();
}

uint32_t floatBits (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

/** Send and arrival times by value index. */
struct Timings
{
    std::vector<std::atomic<int64_t>> sentNs = std::vector<std::atomic<int64_t>> (valueCount);
    std::vector<std::atomic<int64_t>> receivedNs = std::vector<std::atomic<int64_t>> (valueCount);
    std::vector<std::atomic<int64_t>> arrivedNs = std::vector<std::atomic<int64_t>> (valueCount);
    std::atomic<int> numArrived{0};

    std::vector<std::atomic<int64_t>> mappedNs = std::vector<std::atomic<int64_t>> (valueCount);

    /** The device's receive thread has the value. */
    void received (int index) { stamp (receivedNs, index); }
    /** The "DeviceManager" thread hands the mapped value to the outputs. */
    void mapped (int index) { stamp (mappedNs, index); }

    static void stamp (std::vector<std::atomic<int64_t>>& times, int index)
    {
        if (index >= 0 && index < valueCount)
            times[(size_t) index] = nowNs();
    }

    void arrived (int index)
    {
        if (index >= 0 && index < valueCount && arrivedNs[(size_t) index].exchange (nowNs()) == 0)
            ++numArrived;
    }

    void report (benchmark::State& state) const
    {
        std::vector<double> latencyUs, receiveUs, mappedUs;

        for (size_t i = 0; i < (size_t) valueCount; ++i)
        {
            const auto since = [&] (const std::vector<std::atomic<int64_t>>& times, std::vector<double>& into)
            {
                if (const auto t = times[i].load(); t != 0)
                    into.push_back ((double) (t - sentNs[i].load()) / 1000.0);
            };

            since (arrivedNs, latencyUs);
            since (receivedNs, receiveUs);
            since (mappedNs, mappedUs);
        }

        if (latencyUs.size() < 2)
        {
            state.SkipWithError ("nothing arrived");
            return;
        }

        zarvin::bench::SampleSummary::of (latencyUs).report (state, "_us");
        // The stages: datagram sent to the value set on the device (receive),
        // and to the mapped value handed to the outputs (mapped).
        for (const auto& [name, samples] : {std::pair{"receive", &receiveUs}, std::pair{"mapped", &mappedUs}})
        {
            const auto stage = zarvin::bench::SampleSummary::of (*samples);
            state.counters[std::string (name) + "_median_us"] = stage.median;
            state.counters[std::string (name) + "_p99_us"] = stage.p99;
        }
        state.counters["lost"] = double (valueCount - (int) latencyUs.size());
    }
};

/** Stands first in the mapping output, before the output measured: stamps
    the time the "DeviceManager" thread hands the value on. */
class StampingOutput : public OutputDevice
{
public:
    StampingOutput (const juce::ValueTree& node, Timings& timingsToUse)
        : OutputDevice (node.getType())
        , timings (timingsToUse)
    {
        setTree (node);
    }

    void sendValue (float value) override { timings.mapped ((int) value - 1); }

protected:
    void rebuildFromTree() override {}

private:
    Timings& timings;
};

struct ActingScene : SceneGate
{
    bool letsMappingsAct() const noexcept override { return true; }
};

/** The device's transport: OSC "/pitch f" datagrams on a port of 127.0.0.1,
    set on the test device's Pitch input on the "OscReceiver" thread. */
struct PitchReceiver : OscReceiver::Listener
{
    void oscMessageReceived (const OscMessage& message) override
    {
        if (message.address == "/pitch" && message.arguments.size() == 1)
        {
            const float value = message.arguments[0].getFloat();
            device->setInputValue (pitch, value);
            if (auto* t = timings.load())
                t->received ((int) (value * indexScale) - 1);
        }
    }

    const juce::Identifier pitch{"Pitch"};
    std::shared_ptr<Device> device;
    std::atomic<Timings*> timings{nullptr};
};

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

void syncDeviceThread()
{
    std::atomic<bool> done{false};
    DeviceManager::getInstance()->callOnDeviceThreadWithoutDropping ([&done] { done = true; });

    while (!done)
        pump (1);
}

/** The test device fed by UDP, one mapping input on its Pitch, and one
    mapping output holding the given output node. */
struct Rig
{
    Rig (const juce::ValueTree& outputNode, Timings& timingsToUse)
        : timings (timingsToUse)
    {
        // The measured output is the real one; the speech kind stands in for the stamp.
        MappingOutput::setOutputFactory (
            [this] (MappingOutput::Kind kind, const juce::ValueTree& node) -> std::shared_ptr<OutputDevice>
            {
                if (kind == MappingOutput::speech)
                    return std::make_shared<StampingOutput> (node, timings);

                return createOutputDevice (node);
            });
        transport.timings = &timings;

        DeviceManager::registerDeviceType (TestDevice::typeName.toString(), "Test Device",
                                           [] (const juce::ValueTree& n) { return std::make_shared<TestDevice> (n); });
        juce::ValueTree deviceNode (ModelIds::DEVICE);
        deviceNode.setProperty (DeviceIds::DeviceType, TestDevice::typeName.toString(), nullptr);
        deviceNode.setProperty (DeviceIds::DeviceUniqueId, deviceId, nullptr);
        auto* manager = DeviceManager::getInstance();
        manager->createDevice (deviceNode);

        while (manager->getDevice (deviceId) == nullptr)
            pump (1);

        transport.device = manager->getDevice (deviceId);
        receiver.addListener (&transport);
        receiver.connect (0);

        juce::ValueTree inputNode (ModelIds::MAPPINGINPUT);
        inputNode.setProperty (ModelIds::OutputMin, 0.0, nullptr);
        inputNode.setProperty (ModelIds::OutputMax, (double) indexScale, nullptr);
        InputCombination::addInput (inputNode.getOrCreateChildWithName (ModelIds::INPUTCOMBINATION, nullptr), deviceId,
                                    TestDevice::typeName.toString(), "Pitch", toInt (InputType::movement));
        input = MappingInput::create (inputNode, &scene);

        juce::ValueTree mappingOutputNode (ModelIds::MAPPINGOUTPUT);
        mappingOutputNode.appendChild (juce::ValueTree (OutputIds::SPEECHOUTPUT), nullptr);
        mappingOutputNode.appendChild (outputNode, nullptr);
        output = std::make_shared<MappingOutput> (mappingOutputNode);
        input->connectOutput (output, 0);
        syncDeviceThread();
    }

    ~Rig()
    {
        receiver.disconnect();
        receiver.removeListener (&transport);
        input->markForDeletion();
        DeviceManager::getInstance()->callOnDeviceThreadWithoutDropping ([i = input] { i->prepareForDeletion(); });
        syncDeviceThread();
        input = nullptr;
        output = nullptr;
        transport.device = nullptr;
        DeviceManager::deleteInstance();
        pump (10);
        MappingOutput::setOutputFactory ({});
    }

    /** Sends value i at start + i ms from a thread of its own while the
        message thread runs, then waits up to two seconds for the stragglers. */
    void run()
    {
        std::atomic<bool> sent{false};
        std::thread sender (
            [&]
            {
                juce::DatagramSocket socket (false);
                // "/pitch\0\0" ",f\0\0" then the value as a big-endian float.
                char datagram[16] = {'/', 'p', 'i', 't', 'c', 'h', 0, 0, ',', 'f', 0, 0};
                const auto start = Clock::now();

                for (int i = 0; i < valueCount; ++i)
                {
                    std::this_thread::sleep_until (start + std::chrono::microseconds (i * 1'000'000 / valuesPerSecond));
                    const auto bits = floatBits ((float) (i + 1) / indexScale);

                    for (int b = 0; b < 4; ++b)
                        datagram[12 + b] = (char) (bits >> (24 - 8 * b));

                    timings.sentNs[(size_t) i] = nowNs();
                    socket.write ("127.0.0.1", receiver.getPort(), datagram, sizeof (datagram));
                }

                sent = true;
            });

        const auto deadline = Clock::now() + std::chrono::seconds (valueCount / valuesPerSecond + 2);

        while ((!sent || timings.numArrived < valueCount) && Clock::now() < deadline)
            pump (5);

        sender.join();
    }

    Timings& timings;
    ActingScene scene;
    OscReceiver receiver;
    PitchReceiver transport;
    std::shared_ptr<MappingInput> input;
    std::shared_ptr<MappingOutput> output;
};

void DatagramToOscDatagram (benchmark::State& state)
{
    for (auto _ : state)
    {
        Timings timings;
        zarvin::bench::OscFloatCatcher catcher ([&] (float value) { timings.arrived ((int) value - 1); });

        {
            juce::ValueTree node (OutputIds::OSCOUTPUT);
            node.setProperty (OutputIds::AddressPattern, "/bench $", nullptr)
                .setProperty (OutputIds::SendPort, catcher.getPort(), nullptr);
            Rig rig (node, timings);
            rig.run();
        }

        timings.report (state);
    }

    OscDestinationManager::deleteInstance();
}

void DatagramToVirtualPortBytes (benchmark::State& state)
{
    for (auto _ : state)
    {
        Timings timings;
        MidiOutputManager::getInstance()->createVirtualPort();

        {
            // Pitch bend carries the index in its fourteen bits.
            zarvin::bench::PitchBendCatcher catcher ([&] (int value) { timings.arrived (value - 1); });

            juce::ValueTree node (OutputIds::MIDIOUTPUT);
            node.setProperty (OutputIds::MessageType, (int) MidiOutputDevice::PitchBend, nullptr);
            Rig rig (node, timings);
            rig.run();
        }

        timings.report (state);
        MidiOutputManager::deleteInstance();
    }
}
} // namespace

BENCHMARK (DatagramToOscDatagram)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (DatagramToVirtualPortBytes)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Everything here stays on 127.0.0.1.
    setenv ("ZARVIN_LOOPBACK_ONLY", "1", 0);
    return zarvin::bench::runBenchmarksWithJuce (argc, argv);
}
