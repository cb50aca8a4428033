#include "DeviceManagerFixture.h"

#include <thread>

using namespace zarvin::test;

namespace
{
/** A device whose input list the user defines: each rebuild replaces every
    input with a list of a different length, in a set of a different name,
    and tells the listeners of the old inputs, as a configurable device does. */
class RebuildingDevice : public TestDevice
{
public:
    static inline const juce::Identifier typeName{"RebuildingDevice"};

    explicit RebuildingDevice (const juce::ValueTree& node)
        : TestDevice (node, typeName)
    {
    }

    bool hasConfigurableInputs() const override { return true; }

    void updateInputs() override
    {
        const auto listeners = getAllInputListeners();
        const int generation = ++inputRebuilds;
        clearInputs();

        const int set = addInputSet ("Set" + juce::String (generation % 3));

        for (int i = 0; i < 2 + generation % 4; ++i)
            addInput ("In" + juce::String (i), "Input " + juce::String (i) + " of " + juce::String (generation),
                      toInt (InputType::movement), set);

        for (auto* listener : listeners)
            listener->deviceInputsChanged();
    }

    std::atomic<int> inputRebuilds{0};
};

/** Listens to "In0" again whenever the device rebuilt its inputs ("DeviceManager" thread). */
class FollowingListener : public RecordingInputListener
{
public:
    explicit FollowingListener (Device& d)
        : device (d)
    {
    }

    void deviceInputsChanged() override
    {
        ++changes;
        device.addInputListener (device.getInputIndex ("In0"), this);
    }

    Device& device;
    std::atomic<int> changes{0};
};

struct DeviceInputTableTest : DeviceManagerFixture
{
    DeviceInputTableTest()
    {
        DeviceManager::registerDeviceType (RebuildingDevice::typeName.toString(), "Rebuilding Device",
                                           [] (const juce::ValueTree& node)
                                           { return std::make_shared<RebuildingDevice> (node); });
    }

    std::shared_ptr<RebuildingDevice> loadRebuildingDevice()
    {
        addDeviceNode (RebuildingDevice::typeName, 20000);
        loadProject (1);
        return std::dynamic_pointer_cast<RebuildingDevice> (manager->getDevice (20000));
    }

    /** Lets the "DeviceManager" thread and then the message thread run what retirement posted. */
    bool waitForRetirement (const Device& device)
    {
        for (int attempt = 0; attempt < 500; ++attempt)
        {
            if (!runOnDeviceThread ([] {}))
                return false;

            pumpFor (2);

            if (device.getNumRetiredInputTables() == 0)
                return true;
        }

        return false;
    }
};
} // namespace

// The listener lists and the input edits of a running program belong to the
// "DeviceManager" thread: these tests make their changes there.
TEST_F (DeviceInputTableTest, ClearingEmptiesInputsIdentifiersAndSetsAndAddingCountsFromZeroAgain)
{
    TestDevice device (makeDeviceNode());
    RecordingInputListener first, second;

    ASSERT_TRUE (runOnDeviceThread (
        [&]
        {
            device.addInputListener (0, &first);
            device.addInputListener (1, &second);
            device.addInputListener (2, &first);
            EXPECT_EQ (device.getAllInputListeners(), (juce::Array<DeviceInput::Listener*>{&first, &second, &first}));

            device.clearInputs();
            EXPECT_EQ (device.getNumInputs(), 0);
            EXPECT_EQ (device.getNumInputSets(), 0);
            EXPECT_EQ (device.getInputIndex ("Pitch"), -1);
            EXPECT_FALSE (device.hasInput ("Roll"));
            EXPECT_TRUE (device.getAllInputListeners().isEmpty());
        }));

    // A value for an identifier the device no longer has queues nothing.
    device.setInputValue ("Pitch", 0.5f);
    device.setInputValueAt (0, 0.5f);
    EXPECT_EQ (device.getNumQueuedInputValues(), 0);

    ASSERT_TRUE (runOnDeviceThread (
        [&]
        {
            const int set = device.addInputSet ("Fresh");
            device.addInput ("Yaw", "Yaw angle", toInt (InputType::movement), set);
            EXPECT_EQ (set, 0);
        }));
    EXPECT_EQ (device.getInputIndex ("Yaw"), 0);
    EXPECT_EQ (device.getInput (0)->name, "Yaw");
    EXPECT_EQ (device.getInputSetName (0), "Fresh");
    EXPECT_EQ (device.getInputsInSet (0).size(), 1);

    device.setInputValue ("Yaw", 0.25f);
    EXPECT_EQ (device.getNumQueuedInputValues(), 1);
}

TEST_F (DeviceInputTableTest, AddingAnInputKeepsTheEarlierInputsWithTheirListenersAndValues)
{
    TestDevice device (makeDeviceNode());
    RecordingInputListener listener;
    ASSERT_TRUE (runOnDeviceThread ([&] { device.addInputListener (0, &listener); }));
    device.setInputValue ("Pitch", 0.75f);
    auto* pitch = device.getInput (0);

    ASSERT_TRUE (runOnDeviceThread ([&] { device.addInput ("Extra", {}, toInt (InputType::event), -1); }));

    EXPECT_EQ (device.getInput (0), pitch);
    EXPECT_FLOAT_EQ (pitch->getValue(), 0.75f);
    EXPECT_EQ (device.getInputIndex ("Extra"), 4);

    device.setInputValue ("Pitch", 0.5f);
    ASSERT_TRUE (runOnDeviceThread (
        [&]
        {
            EXPECT_EQ (device.getAllInputListeners(), (juce::Array<DeviceInput::Listener*>{&listener}));
            device.dispatchQueuedInputValues();
        }));
    EXPECT_EQ (listener.count.load(), 2);
}

TEST_F (DeviceInputTableTest, TablesReplacedWithoutADeviceManagerAreFreedByTheFirstRetirementAfterIt)
{
    DeviceManager::deleteInstance();
    pumpFor (5);
    TestDevice device (makeDeviceNode());

    // The constructor's inputs, sets and the binding each replaced a table.
    EXPECT_GT (device.getNumRetiredInputTables(), 0);

    manager = DeviceManager::getInstance();
    device.addInput ("Extra", {}, toInt (InputType::event), -1);
    EXPECT_TRUE (waitForRetirement (device));
}

TEST_F (DeviceInputTableTest, AReplacedTableOutlivesAReceiveThreadStillReadingIt)
{
    auto device = loadRebuildingDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (waitForRetirement (*device));

    juce::WaitableEvent reading, release;
    juce::String seenName;
    std::thread receiveThread (
        [&]
        {
            const auto table = device->readInputs();
            reading.signal();
            release.wait (10000);
            seenName = table->getInput (0)->name;
        });

    ASSERT_TRUE (reading.wait (5000));
    manager->rebuildDeviceInputs (*device);
    ASSERT_TRUE (pumpUntil ([&] { return device->inputRebuilds.load() == 1; }));

    // Several passes of the "DeviceManager" thread and the message loop later, still kept.
    for (int i = 0; i < 5; ++i)
        runOnDeviceThread ([] {});

    pumpFor (20);
    EXPECT_GT (device->getNumRetiredInputTables(), 0);

    release.signal();
    receiveThread.join();
    EXPECT_EQ (seenName, "Pitch");
    EXPECT_TRUE (waitForRetirement (*device));
}

TEST_F (DeviceInputTableTest, InputsRebuiltInALoopWhileAReceiveThreadSetsValues)
{
    auto device = loadRebuildingDevice();
    ASSERT_NE (device, nullptr);

    FollowingListener listener (*device);
    manager->rebuildDeviceInputs (*device);
    ASSERT_TRUE (runOnDeviceThread ([&] { listener.deviceInputsChanged(); }));

    std::atomic<bool> running{true};
    std::atomic<int> valuesSet{0};
    std::thread receiveThread (
        [&]
        {
            const juce::Identifier in0 ("In0"), in3 ("In3"), gone ("Pitch");

            for (int i = 0; running.load(); ++i)
            {
                const float value = (float) (i % 100) / 100.0f;
                device->setInputValue (in0, value);
                device->setInputValue (in3, value);
                device->setInputValue (gone, value);
                device->setInputValueAt (i % 6, i % 2);

                {
                    // A receive thread reading the list itself, as the OSC device matches addresses.
                    const auto table = device->readInputs();

                    for (const auto& input : table->inputs)
                        if (input->name.isEmpty())
                            ADD_FAILURE();
                }

                ++valuesSet;

                if (i % 16 == 0)
                    std::this_thread::yield();
            }
        });

    constexpr int rebuildCount = 200;

    for (int i = 0; i < rebuildCount; ++i)
    {
        manager->rebuildDeviceInputs (*device);

        // The message thread reads the list while it changes, as the device views do.
        for (int set = 0; set < device->getNumInputSets(); ++set)
            for (auto* input : device->getInputsInSet (set))
                EXPECT_TRUE (input->description.startsWith ("Input "));

        if (i % 10 == 0)
            pumpFor (1);
    }

    ASSERT_TRUE (pumpUntil ([&] { return device->inputRebuilds.load() >= rebuildCount + 1; }, 60000));
    // The count goes up as a rebuild begins: its listeners hear of it when the job ends.
    ASSERT_TRUE (runOnDeviceThread ([] {}));
    running = false;
    receiveThread.join();
    EXPECT_GT (valuesSet.load(), 0);
    EXPECT_GE (listener.changes.load(), rebuildCount);

    // The listener follows the rebuilt list: a value set now reaches it.
    const int before = listener.count.load();
    device->setInputValue ("In0", 0.5f);
    EXPECT_TRUE (pumpUntil ([&] { return listener.count.load() > before; }));
    EXPECT_EQ (listener.snapshot().back().identifier, "In0");

    EXPECT_TRUE (waitForRetirement (*device));
    ASSERT_TRUE (runOnDeviceThread ([&] { device->removeListenerFromAllInputs (&listener); }));
}
