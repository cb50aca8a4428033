// The generic OSC device made by the device manager's factory: values reach
// listeners on the "DeviceManager" thread, inputs are rebuilt there while an
// OSC program keeps sending at full rate, and a removed input answers until
// the rebuild that drops it.

#include "OscDeviceFixture.h"

#include "devices/DeviceManagerFixture.h"

#include <map>
#include <mutex>
#include <thread>

using namespace OscInterfaceIds;
using namespace zarvin::test;

namespace
{
constexpr int deviceId = 24680;

/** Records, on the "DeviceManager" thread, the last value of every input it hears. */
struct InputRecorder : DeviceInput::Listener
{
    void deviceInputReceived (int, const juce::String& identifier, const DeviceInputValue& value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        last[identifier] = value.value;
    }
    void deviceInputRemoved (int) override {}
    /** The device's inputs are new objects now: a listener listens again. */
    void deviceInputsChanged() override { ++changes; }

    float get (const juce::String& input) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = last.find (input);
        return found != last.end() ? found->second : -1000.0f;
    }

    mutable std::mutex mutex;
    std::map<juce::String, float> last;
    std::atomic<int> changes{0};
};

struct OscDeviceInManager : DeviceManagerFixture
{
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        port = findFreePortWithOffset (0);
        ASSERT_GT (port, 0);
        OSCInterface::registerDeviceType();

        node = addDeviceNode (OscInterfaceIds::deviceType, deviceId);
        node.setProperty (ReceivePort, port, nullptr);
        auto set = node.getOrCreateChildWithName (OSCINPUTSET, nullptr);
        for (const auto* address : {"/one", "/two"})
        {
            juce::ValueTree input (OSCINPUT);
            input.setProperty (AddressPattern, address, nullptr);
            input.setProperty (Identifier, juce::String ("OSC_") + (address + 1), nullptr);
            set.appendChild (input, nullptr);
        }

        loadProject (1);
        device = std::dynamic_pointer_cast<OSCInterface> (manager->getDevice (deviceId));
        ASSERT_NE (device, nullptr);
        ASSERT_EQ (device->getBoundPort(), port);
    }

    void TearDown() override
    {
        // The manager's thread must stop calling the recorder before it goes.
        device.reset();
        DeviceManager::deleteInstance();
        pumpFor (5);
    }

    void listenTo (const juce::String& input)
    {
        manager->addInputListenerOnDeviceThread (deviceId, input, &recorder);
        ASSERT_TRUE (runOnDeviceThread ([] {}));
    }

    /** Sends until the recorder heard the value on the input. */
    bool heard (OscSender& sender, const char* address, const juce::String& input, float value)
    {
        return pumpUntil (
            [&]
            {
                sender.sendFloats (address, {value});
                return recorder.get (input) == value;
            });
    }

    int port = -1;
    juce::ValueTree node;
    std::shared_ptr<OSCInterface> device;
    InputRecorder recorder;
};
} // namespace

TEST_F (OscDeviceInManager, TheFactoryMakesTheDeviceWithTheInputsOfItsNodes)
{
    EXPECT_EQ (DeviceManager::getDeviceTypeDisplayName ("OscInterfaceDevice"), "OSC Device");
    EXPECT_EQ (node[DeviceIds::UserDeviceName].toString(), "OSC Device");
    ASSERT_EQ (device->getNumInputs(), 2);
    EXPECT_EQ (device->getInput (0)->name, "OSC_one");
    EXPECT_EQ (device->getInput (1)->description, "/two");
}

TEST_F (OscDeviceInManager, ValuesReachListenersOnTheDeviceManagerThread)
{
    listenTo ("OSC_one");
    listenTo ("OSC_two");
    OscSender sender (port);

    EXPECT_TRUE (heard (sender, "/one", "OSC_one", 0.25f));
    EXPECT_TRUE (heard (sender, "/two", "OSC_two", 0.75f));
    EXPECT_EQ (recorder.get ("OSC_one"), 0.25f);
}

TEST_F (OscDeviceInManager, ARemovedInputAnswersUntilTheRebuildThatDropsIt)
{
    listenTo ("OSC_one");
    OscSender sender (port);
    ASSERT_TRUE (heard (sender, "/one", "OSC_one", 0.1f));

    juce::WaitableEvent release;
    blockDeviceThread (release);
    auto set = node.getChildWithName (OSCINPUTSET);
    set.removeChild (set.getChildWithProperty (Identifier, "OSC_one"), nullptr);

    // The rebuild waits behind the blocked thread: the input still takes values.
    const auto* input = device->getInput (device->getInputIndex ("OSC_one"));
    ASSERT_NE (input, nullptr);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            sender.sendFloats ("/one", {0.9f});
            return input->getValue() == 0.9f;
        }));

    release.signal();
    ASSERT_TRUE (runOnDeviceThread ([] {})); // the rebuild ran
    EXPECT_FALSE (device->hasInput ("OSC_one"));
    EXPECT_EQ (device->getNumInputs(), 1);
    EXPECT_EQ (device->getNumOscInputs(), 1);
}

TEST_F (OscDeviceInManager, InputsAreRebuiltWhileAnOscProgramSendsAtFullRate)
{
    listenTo ("OSC_one");
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};

    // The sender floods both addresses, a changing address and a pair that
    // inputs added below take, while the message thread edits the inputs.
    std::thread flood (
        [&]
        {
            OscSender sender (port);
            OscMessage pair ("/pair");
            pair.addFloat (0.5f);
            pair.addInt (3);
            for (int i = 0; !stop.load(); ++i)
            {
                sender.sendFloats ("/one", {float (i % 100) / 100.0f});
                sender.sendFloats ("/two", {0.5f});
                sender.send (pair);
                ++sent;
            }
        });

    auto set = node.getChildWithName (OSCINPUTSET);
    for (int round = 0; round < 60; ++round)
    {
        ASSERT_TRUE (device->addInput());
        auto added = set.getChild (set.getNumChildren() - 1);
        added.setProperty (AddressPattern, "/pair", nullptr);
        added.setProperty (Argument, round % 3, nullptr);
        added.setProperty (OscInterfaceIds::InputType, 1 + round % 4, nullptr);
        added.setProperty (InputSet, round % 2 == 0 ? "even" : "Odd", nullptr);

        if (set.getNumChildren() > 6)
            set.removeChild (2, nullptr); // the oldest added input
        pumpFor (1);
    }

    ASSERT_TRUE (runOnDeviceThread ([] {})); // the last rebuild ran
    stop = true;
    flood.join();

    EXPECT_GT (sent.load(), 0);
    EXPECT_EQ (device->getNumOscInputs(), 6);
    EXPECT_TRUE (device->hasInput ("OSC_one"));
    EXPECT_GT (recorder.changes.load(), 0);

    // The device still delivers after it all (to a listener of the rebuilt input).
    listenTo ("OSC_one");
    OscSender sender (port);
    EXPECT_TRUE (heard (sender, "/one", "OSC_one", 0.125f));
}
