// One NGIMU glove device on 127.0.0.1, fed by a fake board over real UDP: the time
// from a quaternion datagram leaving the board to its pitch reaching a mapping
// output, and the message rate one glove handles without dropping a value.

#include "common/JuceBenchmarkMain.h"
#include "common/SampleSummary.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "gloves/FakeNgimuBoard.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveIds.h"
#include "model/InputCombination.h"
#include "model/MappingInput.h"
#include "model/MappingOutput.h"
#include "model/SceneGate.h"
#include "outputs/OutputDevice.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"
#include "support/OutputMakerHost.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace zarvin::test;

// Wires a fake board through a glove, the device manager, a mapping input and a mapping output to
// a test output that counts and stamps arrivals. Both benchmarks build their own Rig, stop early
// if the link or the output is absent, and then send datagrams from the benchmark thread. Results
// come back through atomics in the test output, which the benchmark thread polls. The latency run
// sends one datagram at a time and waits for the count to move; the rate run sends on a fixed
// schedule and compares counts before and after.
constexpr int gloveId = 30001;

/** The mapping output's end: stamps every value that arrives. */
class StampingOutput : public OutputDevice
{
public:
    explicit StampingOutput (const juce::ValueTree& node)
        : OutputDevice (node.getType())
    {
        setTree (node);
    }

    // The value itself is ignored, since only its arrival matters. The stamp is stored before the
    // count is raised with release order, so a reader that sees the new count through an acquire
    // load also sees a stamp at least that recent.
    void sendValue (float) override
    {
        lastArrival.store (Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        received.fetch_add (1, std::memory_order_release);
    }

    std::atomic<int64_t> received{0};
    std::atomic<Clock::rep> lastArrival{0};

protected:
    void rebuildFromTree() override {}
};

// Keeps the gate open, so that no value is held back by scene state.
struct ActingScene : SceneGate
{
    bool letsMappingsAct() const noexcept override { return true; }
};

/** A connected glove whose pitch is mapped to one stamping output. */
struct Rig
{
    // First, so that it outlives every output of the rig.
    zarvin::test::OutputMakerHost outputHost;

    Rig()
    {
        // Chosen so that this base plus the board's last address byte gives exactly the port the
        // setup listens on.
        network.retargetBasePort = setup.computerPort - UdpBoardSetup::boardLastByte;
        host.boardNetwork = network;
        // The device manager's connect must not scan the machine's networks and ports:
        // the bench connects the glove to its fake board itself.
        host.gloveFinder = ([] (NgimuGlove& glove) { glove.gloveNotFound(); });
        NgimuGlove::registerDeviceType();
        setup.board->setAnswer ("/glove/left", OscMessage ("/glove/left", true));

        // The maker must be in place before the mapping output is built below. It also keeps a
        // typed pointer to the output it makes; if it never runs, stamping stays null and the
        // benchmarks skip.
        outputHost.setMaker (
            [this] (OutputKind::Number, const juce::ValueTree& node)
            {
                auto out = std::make_shared<StampingOutput> (node);
                stamping = out;
                return out;
            });

        manager = DeviceManager::getInstance();
        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, NgimuGloveIds::deviceType.toString(), nullptr);
        node.setProperty (DeviceIds::DeviceUniqueId, gloveId, nullptr);
        manager->createDevice (node);
        // The device is not assumed to exist when createDevice returns, so messages are pumped
        // until the manager can find it.
        pumpUntil ([&] { return manager->getDevice (gloveId) != nullptr; });
        glove = std::dynamic_pointer_cast<NgimuGlove> (manager->getDevice (gloveId));
        setup.settings.receivePort = 0;
        if (glove != nullptr)
        {
            // The link is opened on a worker; the bench waits until it is up.
            glove->connectToGlove (setup.settings);
            connected = pumpUntil ([this] { return (int) glove->getConnectionState().getValue() == 1; });
        }

        juce::ValueTree inputNode (ModelIds::MAPPINGINPUT);
        InputCombination::addInput (inputNode.getOrCreateChildWithName (ModelIds::INPUTCOMBINATION, nullptr), gloveId,
                                    NgimuGloveIds::deviceType.toString(), "Pitch", toInt (InputType::movement));
        input = MappingInput::create (inputNode, &scene);

        juce::ValueTree outputNode (ModelIds::MAPPINGOUTPUT);
        outputNode.appendChild (juce::ValueTree (OutputKind::getNodeType (OutputKind::midi)), nullptr);
        output = std::make_shared<MappingOutput> (outputNode);
        sync();
        input->connectOutput (output, 0);
        sync();
    }

    // Takes the chain down from the input end: the input is marked, prepared for deletion on the
    // device thread, and only after that job has run are the references dropped. The devices and
    // then the manager go next, and the host's overrides are cleared last.
    ~Rig()
    {
        input->markForDeletion();
        // The job captures its own shared pointer, so the input stays alive until the job is done
        // with it.
        manager->callOnDeviceThreadWithoutDropping ([i = input] { i->prepareForDeletion(); });
        sync();
        input.reset();
        output.reset();
        glove.reset();
        manager->removeAllDevices();
        sync();
        pumpFor (50);
        DeviceManager::deleteInstance();
        host.boardNetwork.reset();
        host.gloveFinder = {};
    }

    // Posts a flag-setting job to the device thread and pumps messages until it has run. The rig
    // uses it as a barrier after handing that thread work.
    void sync()
    {
        std::atomic<bool> done{false};
        manager->callOnDeviceThreadWithoutDropping ([&done] { done = true; });
        pumpUntil ([&] { return done.load(); });
    }

    /** Pitch 0.5 +- a small angle: two quaternions whose mapped values differ. */
    static std::vector<char> quaternionDatagram (int i)
    {
        // Even and odd messages take opposite signs and a small ramp repeats every 1000. For
        // example i = 0, 1, 2 give 0.3, -0.2999 and 0.3002 radians, so neighbours are always at
        // least half a radian apart. The quaternion takes half the angle, as a rotation about the
        // y axis.
        const float a = (i % 2 == 0 ? 0.3f : -0.3f) + 0.0001f * (float) (i % 1000);
        return encode (GloveMessages::quaternion (std::cos (a / 2), 0.0f, std::sin (a / 2), 0.0f));
    }

    zarvin::test::EngineTestHost host;
    UdpBoardSetup setup{"NGIMU bench"};
    NgimuHelpers::BoardNetwork network;
    DeviceManager* manager = nullptr;
    std::shared_ptr<NgimuGlove> glove;
    // Passed to the mapping input by address, so it is declared before the input and outlives it.
    ActingScene scene;
    std::shared_ptr<MappingInput> input;
    std::shared_ptr<MappingOutput> output;
    std::shared_ptr<StampingOutput> stamping;
    bool connected = false;
};

void BM_DatagramToMappingOutputLatency (benchmark::State& state)
{
    Rig rig;
    if (!rig.connected || rig.stamping == nullptr)
    {
        state.SkipWithError ("the glove did not connect");
        return;
    }

    constexpr int samples = 2000;
    std::vector<double> latencyUs;
    latencyUs.reserve (samples);
    int lost = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < samples; ++i)
        {
            const auto datagram = Rig::quaternionDatagram (i);
            // Read before sending; a value that arrived before this read would already be in the
            // count, and the wait below would miss it.
            const auto before = rig.stamping->received.load (std::memory_order_acquire);
            const auto sentAt = Clock::now();
            rig.setup.board->sendBytesToComputer (datagram);

            // Bounds the wait, so a lost datagram costs 200 ms and one count in lost instead of
            // hanging the run.
            const auto deadline = sentAt + std::chrono::milliseconds (200);
            while (rig.stamping->received.load (std::memory_order_acquire) == before && Clock::now() < deadline)
                std::this_thread::yield();

            if (rig.stamping->received.load() == before)
            {
                ++lost;
                continue;
            }

            // Rebuilds the time point from the raw tick count. Using the output's stamp keeps this
            // thread's polling delay out of the latency, and both ends read the same steady clock.
            const auto arrival = Clock::time_point (Clock::duration (rig.stamping->lastArrival.load()));
            latencyUs.push_back (std::chrono::duration<double, std::micro> (arrival - sentAt).count());
            // The board's stream leaves the threads idle between messages.
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    }

    zarvin::bench::SampleSummary::of (latencyUs).report (state, "_us");
    state.counters["lost"] = lost;
}

void BM_SustainedMessageRate (benchmark::State& state)
{
    Rig rig;
    if (!rig.connected || rig.stamping == nullptr)
    {
        state.SkipWithError ("the glove did not connect");
        return;
    }

    const double rate = (double) state.range (0);
    const int messages = (int) std::max (200.0, rate * 2.0); // two seconds of the stream
    std::vector<std::vector<char>> datagrams;
    // Encoded ahead of the timed loop, so that building messages does not disturb the pacing.
    for (int i = 0; i < messages; ++i)
        datagrams.push_back (Rig::quaternionDatagram (i));

    int64_t dropped = 0, sent = 0, notHandled = 0;

    for (auto _ : state)
    {
        // Both counters run for the life of the rig, so each iteration works with differences from
        // these starting values.
        const auto handledBefore = rig.glove->getNumMessagesHandled();
        const auto outputBefore = rig.stamping->received.load();
        // The gap between sends in clock ticks: 5000 messages a second gives 200 microseconds,
        // 50000 gives 20.
        const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (1.0 / rate));
        auto next = Clock::now();

        for (auto& d : datagrams)
        {
            while (Clock::now() < next)
                std::this_thread::yield();
            // Advances from the planned time, not from the current one. After a late send the
            // following ones go out without waiting until the schedule is caught up, which
            // preserves the average rate.
            next += period;
            rig.setup.board->sendBytesToComputer (d);
        }

        // Let the last ones through, then count what reached the glove and the output.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        const auto handled = (int64_t) (rig.glove->getNumMessagesHandled() - handledBefore);
        const auto atOutput = rig.stamping->received.load() - outputBefore;
        sent += messages;
        // The smaller count decides, so this includes messages the glove never handled. With 200
        // sent, 198 handled and 195 at the output, dropped grows by 5 and notHandled by 2.
        dropped += messages - std::min (handled, atOutput);
        notHandled += messages - handled;
    }

    state.counters["messages_per_second"] = rate;
    state.counters["sent"] = (double) sent;
    state.counters["dropped"] = (double) dropped;        // missing at the mapping output
    state.counters["not_handled"] = (double) notHandled; // never reached the glove (socket)
}
} // namespace

// One iteration is enough because the function takes its 2000 samples inside it; more would only
// repeat the whole series.
BENCHMARK (BM_DatagramToMappingOutputLatency)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SustainedMessageRate)
    ->Arg (100)
    ->Arg (1000)
    ->Arg (5000)
    ->Arg (20000)
    ->Arg (50000)
    ->Iterations (1)
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return zarvin::bench::runBenchmarksWithJuce (argc, argv);
}
