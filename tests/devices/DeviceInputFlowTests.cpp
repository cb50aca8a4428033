/*
 * Follows input values from the thread that sets them, through the "DeviceManager" thread, to
 * plain listeners and to receivers called back on the message thread. Each test adds device nodes,
 * loads the project and attaches a listener or a receiver; the values then come from the test
 * itself or from a device streaming on its own thread. Tests that set values themselves first wait
 * for the posted attachment to finish, or the earliest values could find nobody listening.
 * Counters are polled while the message loop is pumped, because the receiver callbacks need that
 * loop to run.
 */
#include "DeviceManagerFixture.h"
#include "devices/DeviceInputMessageThreadReceiver.h"

#include <algorithm>
#include <thread>

using namespace zarvin::test;

namespace
{
/** A device whose "transport" is a thread of its own, started by connect and
    stopped by the destructor, as a real family does. */
class StreamingDevice : public TestDevice
{
public:
    static inline const juce::Identifier typeName{"StreamingDevice"};

    explicit StreamingDevice (const juce::ValueTree& node)
        : TestDevice (node, typeName)
    {
    }
    ~StreamingDevice() override
    {
        // The flag has to drop before the join, or the loop in connect would never end. A device
        // that was never connected has no thread to join.
        running = false;
        if (producer.joinable())
            producer.join();
    }

    void connect() override
    {
        // Set before the thread starts, so that its first check of the flag cannot end the loop at
        // once.
        running = true;
        producer = std::thread (
            [this]
            {
                int i = 0;
                while (running.load())
                {
                    // The increment happens here, so the next line sees the new i: the first pass
                    // sends 0.00 to input 0 and 1 to input 2, the second 0.01 and 0. Input 0
                    // starts again at 0.00 after 0.99.
                    setInputValueAt (0, (float) (i++ % 100) / 100.0f);
                    setInputValueAt (2, i % 2);
                    std::this_thread::sleep_for (std::chrono::microseconds (50));
                }
            });
    }

private:
    std::atomic<bool> running{false};
    std::thread producer;
};

struct Call
{
    juce::String kind, inputId;
    float value;
};

class RecordingReceiver : public DeviceInputMessageThreadReceiver
{
public:
    explicit RecordingReceiver (Device& device, bool* destroyedFlag = nullptr)
        : DeviceInputMessageThreadReceiver (device)
        , destroyed (destroyedFlag)
    {
    }
    ~RecordingReceiver() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }

    void movementInputChanged (const juce::String& id, float v) override { record ("movement", id, v); }
    void eventInputTriggered (const juce::String& id, float v) override { record ("event", id, v); }
    void qualifierInputChanged (const juce::String& id, int v) override { record ("qualifier", id, (float) v); }
    void inputListeningStopped() override { ++stoppedCalls; }

    std::vector<Call> calls;
    int batches = 0;
    int stoppedCalls = 0;

private:
    // Stores the call and counts a batch when it is the first since the flag was last cleared. Ten
    // calls made in one tick thus add ten entries but only one batch.
    void record (const char* kind, const juce::String& id, float v)
    {
        calls.push_back ({kind, id, v});

        // Every call of one timer tick runs before the message loop gets to
        // the reset posted at the tick's first call.
        if (!inBatch)
        {
            ++batches;
            inBatch = true;
            // The lambda holds its own share of the flag, so it may still run after the receiver
            // is destroyed.
            juce::MessageManager::callAsync ([flag = inBatchFlag] { *flag = false; });
        }
    }

    bool* destroyed;
    std::shared_ptr<bool> inBatchFlag = std::make_shared<bool> (false);
    // Must stay declared after inBatchFlag: members are initialised in declaration order, and this
    // reference binds to the bool which that pointer owns.
    bool& inBatch = *inBatchFlag;
};

// Also records qualifier sets, which RecordingReceiver leaves to the base class. These calls go
// straight into the list and do not count towards batches.
struct WithQualifierSets : RecordingReceiver
{
    using RecordingReceiver::RecordingReceiver;
    void qualifierSetInputChanged (const juce::String& id, int v) override { record2 (id, v); }
    void record2 (const juce::String& id, int v) { calls.push_back ({"set", id, (float) v}); }
};

struct FlowTest : DeviceManagerFixture
{
    FlowTest()
    {
        DeviceManager::registerDeviceType (StreamingDevice::typeName.toString(), {},
                                           [] (const juce::ValueTree& node)
                                           { return std::make_shared<StreamingDevice> (node); });
    }

    /** Waits until the jobs posted so far have run. */
    void sync()
    {
        ASSERT_TRUE (runOnDeviceThread ([] {}));
    }
};

/** Records every value a listener hears, on the thread that calls it. */
struct ValueListener : DeviceInput::Listener
{
    void deviceInputReceived (int, const juce::String&, const DeviceInputValue& v) override
    {
        values.push_back (v.value);
        // Stored after the push, so a test that reads the full count knows the last value is
        // already in the vector. The vector itself has no lock and is read only once the listener
        // has been removed.
        received = (int) values.size();
    }
    void deviceInputRemoved (int) override {}
    void deviceInputsChanged() override {}

    std::vector<float> values;
    std::atomic<int> received{0};
};
} // namespace

// How fast values arrive is measured in bench/devices; on a loaded machine
// this test only asks that every one arrives, in order.
TEST_F (FlowTest, ValuesFromAProducerThreadAllReachListenersInOrder)
{
    addDeviceNode (TestDevice::typeName, 11111);
    loadProject (1);
    constexpr int total = 500;
    ValueListener listener;
    manager->addInputListenerOnDeviceThread (11111, "Pitch", &listener);
    // Without this wait the producer could set its first values before the listener is attached,
    // and the count would never reach the total.
    sync();
    auto device = getTestDevice (11111);

    std::thread producer (
        [&]
        {
            for (int i = 0; i < total; ++i)
            {
                device->setInputValueAt (0, (float) i);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });
    producer.join();

    ASSERT_TRUE (pumpUntil ([&] { return listener.received.load() == total; }, 30000));
    // The listener lives on this stack frame, so it has to leave the inputs before the test
    // returns. Waiting for the job also means no callback is still running when the values are
    // compared.
    ASSERT_TRUE (runOnDeviceThread ([&] { device->removeListenerFromAllInputs (&listener); }));
    std::vector<float> expected;

    for (int i = 0; i < total; ++i)
        expected.push_back ((float) i);

    EXPECT_EQ (listener.values, expected);
}

TEST_F (FlowTest, ReceiverGetsEveryValueInOrderByKindOnTheMessageThread)
{
    addDeviceNode (TestDevice::typeName, 11111);
    loadProject (1);
    auto device = getTestDevice (11111);
    WithQualifierSets view (*device);
    view.listenToInput ("Pitch");
    view.listenToInput ("Button");
    view.listenToInput ("Posture");
    view.listenToInput ("Unknown");
    sync();

    device->setInputValue ("Pitch", 0.25f);
    device->setInputValue ("Roll", 0.5f); // not listened to
    device->setInputValue ("Button", 0);
    device->setInputValue ("Button", 1);
    device->setInputValue ("Button", 0);
    device->setInputValue ("Posture", 2);
    // Started only after all values were set: the five expected calls show that values set before
    // the start are kept and delivered in order.
    view.startListening();

    ASSERT_TRUE (pumpUntil ([&] { return view.calls.size() >= 5; }));
    // Two more ticks of about 41 ms fit into this wait, so a surplus call, for instance for "Roll"
    // or "Unknown", would show up in the exact count below.
    pumpFor (100);
    ASSERT_EQ (view.calls.size(), 5u);
    // The three "Button" values stay separate calls even though the last equals the first: values
    // between two ticks are not merged into the latest one.
    const std::vector<std::tuple<const char*, const char*, float>> expected{
        {"movement", "Pitch", 0.25f},  {"qualifier", "Button", 0.0f}, {"qualifier", "Button", 1.0f},
        {"qualifier", "Button", 0.0f}, {"set", "Posture", 2.0f},
    };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (view.calls[i].kind, std::get<0> (expected[i])) << i;
        EXPECT_EQ (view.calls[i].inputId, std::get<1> (expected[i])) << i;
        EXPECT_EQ (view.calls[i].value, std::get<2> (expected[i])) << i;
    }
}

TEST_F (FlowTest, ReceiverDeliversInBatchesAboutEvery41Milliseconds)
{
    addDeviceNode (StreamingDevice::typeName, 11111);
    loadProject (1);
    auto device = manager->getDevice (11111);
    RecordingReceiver view (*device);
    view.listenToInput ("Pitch");
    view.startListening();

    const double start = juce::Time::getMillisecondCounterHiRes();
    // A loaded machine may fire late, never early: wait for a few batches
    // rather than for a fixed time.
    ASSERT_TRUE (pumpUntil ([&] { return view.batches >= 3; }, 30000));
    view.stopListening();
    const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    // About one tick per 41 ms.
    EXPECT_LE (view.batches, (int) (elapsed / 41.0) + 2);
    // Shows that a tick delivers many values together: with 3 batches at least 7 calls are needed.
    EXPECT_GT ((int) view.calls.size(), view.batches * 2);
}

TEST_F (FlowTest, BaseReceiverIgnoresQualifierSets)
{
    addDeviceNode (TestDevice::typeName, 11111);
    loadProject (1);
    auto device = getTestDevice (11111);
    RecordingReceiver view (*device);
    view.listenToInput ("Posture");
    sync();
    device->setInputValue ("Posture", 3);
    view.startListening();
    // Long enough for about three ticks, so an empty list means the value was ignored and not
    // merely still waiting.
    pumpFor (150);
    EXPECT_TRUE (view.calls.empty());
}

TEST_F (FlowTest, StopListeningToAllInputsCallsBackOnTheMessageThread)
{
    addDeviceNode (TestDevice::typeName, 11111);
    loadProject (1);
    auto device = getTestDevice (11111);
    RecordingReceiver view (*device);
    view.listenToInput ("Pitch");
    sync();
    EXPECT_EQ (device->getInput (0)->listeners.size(), 1);

    view.stopListeningToAllInputs();
    ASSERT_TRUE (pumpUntil ([&] { return view.stoppedCalls == 1; }));
    // The stop callback has arrived, but the listener list is read only after the device thread
    // has worked off the jobs posted to it.
    sync();
    EXPECT_EQ (device->getInput (0)->listeners.size(), 0);
}

TEST_F (FlowTest, DestroyedViewHearsNothingAndItsClientLeavesTheInputs)
{
    addDeviceNode (StreamingDevice::typeName, 11111);
    loadProject (1);
    auto device = manager->getDevice (11111);
    bool destroyed = false;
    {
        RecordingReceiver view (*device, &destroyed);
        view.listenToInput ("Pitch");
        view.listenToInput ("Button");
        view.startListening();
        // Makes sure values are really flowing when the scope ends and the view is destroyed in
        // mid-stream.
        ASSERT_TRUE (pumpUntil ([&] { return view.calls.size() > 10; }));
    }
    EXPECT_TRUE (destroyed);
    pumpFor (100); // timers that were pending must not reach the gone view

    // Starts at a value no count can have, so a job that did not run cannot pass for zero
    // listeners.
    int listeners = -1;
    ASSERT_TRUE (runOnDeviceThread (
        [&] { listeners = device->getInput (0)->listeners.size() + device->getInput (2)->listeners.size(); }));
    EXPECT_EQ (listeners, 0);
}

TEST_F (FlowTest, RemovingADeviceWhileValuesFlowIsClean)
{
    addDeviceNode (StreamingDevice::typeName, 11111);
    addDeviceNode (StreamingDevice::typeName, 22222);
    loadProject (2);
    RecordingInputListener listener;
    manager->addInputListenerOnDeviceThread (11111, "Pitch", &listener);
    manager->addInputListenerOnDeviceThread (22222, "Pitch", &listener);
    // A weak pointer lets the test see the device being destroyed without keeping it alive itself.
    std::weak_ptr<Device> watch = manager->getDevice (11111);
    auto view = std::make_unique<RecordingReceiver> (*manager->getDevice (11111));
    view->listenToInput ("Pitch");
    view->startListening();
    ASSERT_TRUE (pumpUntil ([&] { return listener.count.load() > 100 && !view->calls.empty(); }));

    // A reader on another thread keeps using the device through its own pointer.
    std::atomic<bool> stopReader{false};
    std::thread reader (
        [&]
        {
            // Each pass takes a fresh shared pointer, which keeps the device alive for that one
            // read. Once the device is gone the pointer is null and the pass does nothing.
            while (!stopReader.load())
                if (const auto d = manager->getDevice (11111))
                    (void) d->getInput (0)->getValue();
        });

    // Child 0 is the node of device 11111, which was added first; 22222 keeps streaming.
    manager->getState().removeChild (0, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return watch.expired(); }));
    stopReader = true;
    reader.join();

    // The listener sat on both devices but hears of one removal only, and only once.
    EXPECT_EQ (listener.removedSnapshot(), std::vector<int>{11111});
    EXPECT_EQ (manager->getNumDevices(), 1);
    view.reset(); // its job finds no device and only releases the client

    // Counts from here, so that the ten further values can only come after the removal, from the
    // device that remains.
    const int before = listener.count.load();
    ASSERT_TRUE (pumpUntil ([&] { return listener.count.load() > before + 10; }));
    // Device 22222 is still streaming, so the listener must be detached before it goes out of
    // scope.
    ASSERT_TRUE (runOnDeviceThread ([&] { manager->getDevice (22222)->removeListenerFromAllInputs (&listener); }));
}
