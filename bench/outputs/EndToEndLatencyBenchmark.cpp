// End to end, as a glove's value travels: an OSC datagram sent to 127.0.0.1
// is read by the "OscReceiver" thread and set on a device input, the
// "DeviceManager" thread carries it through a mapping input and a mapping
// output, and the output sends it on: (a) an OSC datagram caught by a UDP
// socket on 127.0.0.1, (b) MIDI bytes read from the virtual port by a peer.
// Values arrive at 1000 a second for three seconds; the OSC road is also
// loaded with 8 devices at 100 values a second each and with one device at
// 20,000 a second. Reported per run: median and 99th percentile latency, its
// spread (jitter, the standard deviation), losses and where they happened,
// and the median and 99th percentile of the stages: datagram to the value set
// on the device, datagram to the mapped value, and the span between the two
// (the "DeviceManager" thread's share).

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
#include "support/OutputMakerHost.h"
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

constexpr int secondsOfLoad = 3;
constexpr int firstDeviceId = 12345;

/** One run's load: values a second (over all devices) and how many devices share it. */
struct Load
{
    int valuesPerSecond = 1000;
    int numDevices = 1;
    // Value i travels as the input value (i + 1) / indexScale, which the
    // mapping's output range 0..indexScale turns back into i + 1 exactly: the
    // arriving value names its index. (A first value of 0 would not differ
    // from the mapping's start.) A power of two above the number of values.
    float indexScale = 4096.0f;

    int valueCount() const { return valuesPerSecond * secondsOfLoad; }
};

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
    explicit Timings (const Load& loadToUse)
        : load (loadToUse)
        , valueCount (load.valueCount())
    {
    }

    const Load load;
    const int valueCount;
    std::vector<std::atomic<int64_t>> sentNs = std::vector<std::atomic<int64_t>> ((size_t) valueCount);
    std::vector<std::atomic<int64_t>> receivedNs = std::vector<std::atomic<int64_t>> ((size_t) valueCount);
    std::vector<std::atomic<int64_t>> arrivedNs = std::vector<std::atomic<int64_t>> ((size_t) valueCount);
    std::atomic<int> numArrived{0};

    std::vector<std::atomic<int64_t>> mappedNs = std::vector<std::atomic<int64_t>> ((size_t) valueCount);

    int indexOf (float value) const { return (int) (value * load.indexScale) - 1; }

    /** The device's receive thread has the value. */
    void received (int index) { stamp (receivedNs, index); }
    /** The "DeviceManager" thread hands the mapped value to the outputs. */
    void mapped (int index) { stamp (mappedNs, index); }

    void stamp (std::vector<std::atomic<int64_t>>& times, int index)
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
        std::vector<double> latencyUs, receiveUs, mappedUs, deviceThreadUs;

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

            // The "DeviceManager" thread's share alone: from the value set on
            // the device to the mapped value. The receive thread stamps after
            // setting, so a device thread that runs first gives a negative span.
            if (const auto received = receivedNs[i].load(), mapped = mappedNs[i].load(); received != 0 && mapped != 0)
                deviceThreadUs.push_back ((double) std::max<int64_t> (0, mapped - received) / 1000.0);
        }

        if (latencyUs.size() < 2)
        {
            state.SkipWithError ("nothing arrived");
            return;
        }

        zarvin::bench::SampleSummary::of (latencyUs).report (state, "_us");
        // The stages: datagram sent to the value set on the device (receive),
        // and to the mapped value handed to the outputs (mapped).
        // The last is the span between the two, which shows whether a tail is
        // the device thread's own or the receive thread's carried along.
        for (const auto& [name, samples] : {std::pair{"receive", &receiveUs}, std::pair{"mapped", &mappedUs},
                                            std::pair{"device_thread", &deviceThreadUs}})
        {
            const auto stage = zarvin::bench::SampleSummary::of (*samples);
            state.counters[std::string (name) + "_median_us"] = stage.median;
            state.counters[std::string (name) + "_p99_us"] = stage.p99;
        }
        state.counters["lost"] = double (valueCount - (int) latencyUs.size());
        // Where the lost values stopped: never read from the device's socket
        // (the system's receive queue), read but never mapped (the device's
        // value queue), mapped but never caught (the output or the catcher).
        state.counters["lost_before_device"] = double (valueCount - (int) receiveUs.size());
        state.counters["lost_in_device_queue"] = double ((int) receiveUs.size() - (int) mappedUs.size());
        state.counters["lost_after_mapping"] = double ((int) mappedUs.size() - (int) latencyUs.size());
        state.counters["values_per_second"] = load.valuesPerSecond;
        state.counters["devices"] = load.numDevices;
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

/** A device's transport: OSC "/pitch f" datagrams on a port of 127.0.0.1,
    set on the test device's Pitch input on its "OscReceiver" thread. */
struct PitchReceiver : OscReceiver::Listener
{
    PitchReceiver (std::shared_ptr<Device> deviceToUse, Timings& timingsToUse)
        : device (std::move (deviceToUse))
        , timings (timingsToUse)
    {
        receiver.addListener (this);
        receiver.connect (0);
    }

    ~PitchReceiver() override
    {
        receiver.disconnect();
        receiver.removeListener (this);
    }

    void oscMessageReceived (const OscMessage& message) override
    {
        if (message.address == "/pitch" && message.arguments.size() == 1)
        {
            const float value = message.arguments[0].getFloat();
            device->setInputValue (pitch, value);
            timings.received (timings.indexOf (value));
        }
    }

    const juce::Identifier pitch{"Pitch"};
    std::shared_ptr<Device> device;
    Timings& timings;
    OscReceiver receiver;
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

/** Test devices fed by UDP, each with one mapping input on its Pitch and one
    mapping output holding a copy of the given output node. */
struct Rig
{
    // First, so that it outlives every output of the rig.
    zarvin::test::OutputMakerHost outputHost;

    Rig (const juce::ValueTree& outputNode, Timings& timingsToUse)
        : timings (timingsToUse)
    {
        // The measured output is the real one; the speech kind stands in for the stamp.
        outputHost.setMaker (
            [this] (OutputKind::Number kind, const juce::ValueTree& node) -> std::shared_ptr<OutputDevice>
            {
                if (kind == OutputKind::speech)
                    return std::make_shared<StampingOutput> (node, timings);

                return createOutputDevice (node);
            });

        DeviceManager::registerDeviceType (TestDevice::typeName.toString(), "Test Device",
                                           [] (const juce::ValueTree& n) { return std::make_shared<TestDevice> (n); });
        auto* manager = DeviceManager::getInstance();

        for (int d = 0; d < timings.load.numDevices; ++d)
        {
            const int deviceId = firstDeviceId + d;
            juce::ValueTree deviceNode (ModelIds::DEVICE);
            deviceNode.setProperty (DeviceIds::DeviceType, TestDevice::typeName.toString(), nullptr);
            deviceNode.setProperty (DeviceIds::DeviceUniqueId, deviceId, nullptr);
            manager->createDevice (deviceNode);

            while (manager->getDevice (deviceId) == nullptr)
                pump (1);

            transports.push_back (std::make_unique<PitchReceiver> (manager->getDevice (deviceId), timings));

            juce::ValueTree inputNode (ModelIds::MAPPINGINPUT);
            inputNode.setProperty (ModelIds::OutputMin, 0.0, nullptr);
            inputNode.setProperty (ModelIds::OutputMax, (double) timings.load.indexScale, nullptr);
            InputCombination::addInput (inputNode.getOrCreateChildWithName (ModelIds::INPUTCOMBINATION, nullptr),
                                        deviceId, TestDevice::typeName.toString(), "Pitch",
                                        toInt (InputType::movement));
            auto input = MappingInput::create (inputNode, &scene);

            juce::ValueTree mappingOutputNode (ModelIds::MAPPINGOUTPUT);
            mappingOutputNode.appendChild (juce::ValueTree (OutputIds::SPEECHOUTPUT), nullptr);
            mappingOutputNode.appendChild (outputNode.createCopy(), nullptr);
            auto output = std::make_shared<MappingOutput> (mappingOutputNode);
            input->connectOutput (output, 0);
            inputs.push_back (input);
            outputs.push_back (output);
        }

        syncDeviceThread();
    }

    ~Rig()
    {
        transports.clear();

        for (auto& input : inputs)
        {
            input->markForDeletion();
            DeviceManager::getInstance()->callOnDeviceThreadWithoutDropping ([i = input] { i->prepareForDeletion(); });
        }

        syncDeviceThread();
        inputs.clear();
        outputs.clear();
        DeviceManager::deleteInstance();
        pump (10);
    }

    /** Sends value i at start + i / rate from a thread of its own, to device
        i modulo the number of devices, while the message thread runs; then
        waits up to two seconds for the stragglers. */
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
                const auto& load = timings.load;

                for (int i = 0; i < timings.valueCount; ++i)
                {
                    std::this_thread::sleep_until (
                        start + std::chrono::nanoseconds ((int64_t) i * 1'000'000'000 / load.valuesPerSecond));
                    const auto bits = floatBits ((float) (i + 1) / load.indexScale);

                    for (int b = 0; b < 4; ++b)
                        datagram[12 + b] = (char) (bits >> (24 - 8 * b));

                    timings.sentNs[(size_t) i] = nowNs();
                    const auto& target = *transports[(size_t) (i % load.numDevices)];
                    socket.write ("127.0.0.1", target.receiver.getPort(), datagram, sizeof (datagram));
                }

                sent = true;
            });

        const auto deadline = Clock::now() + std::chrono::seconds (secondsOfLoad + 2);

        while ((!sent || timings.numArrived < timings.valueCount) && Clock::now() < deadline)
            pump (5);

        sender.join();
    }

    Timings& timings;
    ActingScene scene;
    std::vector<std::unique_ptr<PitchReceiver>> transports;
    std::vector<std::shared_ptr<MappingInput>> inputs;
    std::vector<std::shared_ptr<MappingOutput>> outputs;
};

/** Arguments: values a second over all devices, number of devices. */
void DatagramToOscDatagram (benchmark::State& state)
{
    for (auto _ : state)
    {
        Timings timings (Load{(int) state.range (0), (int) state.range (1), 65536.0f});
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
        Timings timings (Load{});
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

BENCHMARK (DatagramToOscDatagram)
    ->Args ({1000, 1})
    ->Args ({800, 8})
    ->Args ({20000, 1})
    ->ArgNames ({"values_per_second", "devices"})
    ->Iterations (1)
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond);
BENCHMARK (DatagramToVirtualPortBytes)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Everything here stays on 127.0.0.1.
    setenv ("ZARVIN_LOOPBACK_ONLY", "1", 0);
    return zarvin::bench::runBenchmarksWithJuce (argc, argv);
}
