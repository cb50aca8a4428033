// The phone device made by the device manager, with scripted phones on their
// own loopback addresses over real UDP sockets: discovery by the discoverer's
// own timer, the automatic choice, the values on the "DeviceManager" thread,
// the feedback bytes the phone gets, and a second phone that cannot inject.

#include "FakeNgimuBoard.h"
#include "FakePhone.h"
#include "devices/DeviceManagerFixture.h"
#include "inputdevices/PhoneController.h"
#include "inputdevices/PhoneIds.h"
#include "outputs/OutputIds.h"
#include "platform/RuntimeEnvironment.h"
#include "support/EngineTestHost.h"

#include <map>
#include <mutex>

using namespace zarvin::test;

namespace
{
constexpr int phoneDeviceId = 24242;

/** Records, on the "DeviceManager" thread, the values every input hears. */
struct InputRecorder : DeviceInput::Listener
{
    void deviceInputReceived (int, const juce::String& identifier, const DeviceInputValue& value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        values[identifier].push_back (value.value);
    }

    void deviceInputRemoved (int) override {}
    void deviceInputsChanged() override {}

    std::vector<float> get (const juce::String& input) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = values.find (input);
        return found != values.end() ? found->second : std::vector<float>();
    }

    size_t total() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        size_t n = 0;
        for (const auto& entry : values)
            n += entry.second.size();
        return n;
    }

    mutable std::mutex mutex;
    std::map<juce::String, std::vector<float>> values;
};

struct PhoneLink : DeviceManagerFixture
{
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        ASSERT_TRUE (network.isBound());
        host.phoneNetwork = PhoneNetwork{network.getPort(), 0};
        PhoneController::registerDeviceType();
    }

    void TearDown() override
    {
        // The manager's thread must stop calling the recorder before the members go.
        DeviceManager::deleteInstance();
        PhoneDiscoverer::deleteInstance();
        host.phoneNetwork.reset();
        host.phoneClock = {};
        pumpFor (5);
    }

    int computerPort() const { return PhoneDiscoverer::getInstance()->getReceivePort(); }

    std::unique_ptr<FakePhone> makePhone (const char* address, const std::string& id, const std::string& name)
    {
        auto phone = std::make_unique<FakePhone> (address, network.getPort(), computerPort(), id, name);
        EXPECT_TRUE (phone->isBound());
        network.addPhone (*phone);
        return phone;
    }

    std::shared_ptr<PhoneController> addPhoneDevice (const juce::String& storedId = {})
    {
        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, "VektaDevice", nullptr);
        node.setProperty (DeviceIds::DeviceUniqueId, phoneDeviceId, nullptr);
        node.setProperty (PhoneIds::ConnectedPhoneDeviceId, storedId, nullptr);
        manager->createDevice (node);
        EXPECT_TRUE (pumpUntil ([&] { return manager->getDevice (phoneDeviceId) != nullptr; }));
        auto device = std::dynamic_pointer_cast<PhoneController> (manager->getDevice (phoneDeviceId));

        if (device != nullptr)
        {
            for (int i = 0; i < device->getNumInputs(); ++i)
                manager->addInputListenerOnDeviceThread (phoneDeviceId, device->getInput (i)->name, &recorder);
            EXPECT_TRUE (runOnDeviceThread ([] {}));
        }

        return device;
    }

    static int stateOf (PhoneController& device) { return (int) device.getConnectionState().getValue(); }

    /** Waits until every value queued so far reached the listeners. */
    void settle()
    {
        ASSERT_TRUE (runOnDeviceThread ([] {}));
        ASSERT_TRUE (runOnDeviceThread ([] {}));
    }

    /** Sends a marker slider value and waits until it arrived: what the phone sent before it arrived too. */
    void sendMarker (FakePhone& phone, float value)
    {
        phone.sendIndexed ("/slider", 5, value);
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                const auto values = recorder.get ("Slider6");
                return !values.empty() && values.back() == value;
            }));
    }

    // In loopback-only runs the discovery broadcast reaches 127.0.0.1.
    ScopedAdapters adapters{{"127.0.0.1", "192.168.1.20"}};
    FakePhoneNetwork network;
    InputRecorder recorder;
    std::atomic<juce::int64> clockMs{1'700'000'000'000};
};
} // namespace

TEST_F (PhoneLink, ADiscoveredPhoneIsChosenStreamsIntoTheInputsAndGetsItsFeedback)
{
    auto device = addPhoneDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (DeviceManager::getDeviceTypeDisplayName ("VektaDevice"), "Vekta");
    EXPECT_EQ (stateOf (*device), 0);
    EXPECT_TRUE (device->isSearching());

    auto phone = makePhone ("127.0.0.2", "phone-a", "Alpha");

    // The discoverer's own cycle finds it; the device's search takes it.
    ASSERT_TRUE (pumpUntil ([&] { return device->getTree()[PhoneIds::ConnectedPhoneDeviceId] == "phone-a"; }));
    EXPECT_EQ (device->getTree()[PhoneIds::ConnectedPhoneName].toString(), "Alpha");
    EXPECT_EQ (stateOf (*device), 1);
    EXPECT_FALSE (device->isSearching());
    // The first of a cycle's five broadcasts may have been answered before the listener read the rest.
    EXPECT_TRUE (pumpUntil ([&] { return network.count ("/whos/there") >= 5u; }));
    ASSERT_TRUE (pumpUntil ([&] { return phone->count ("/send/me/data") >= 1; }));

    phone->sendFloat ("/pitch", 0.0f);
    phone->sendFloat ("/yaw", juce::MathConstants<float>::pi / 2);
    phone->sendIndexed ("/pad", 4, 1.0f);
    phone->sendIndexed ("/button", 0, 1.0f);
    phone->sendIndexed ("/slider", 2, 0.75f);
    phone->sendIndex ("/posture", 1);
    sendMarker (*phone, 0.5f);
    settle();

    EXPECT_EQ (recorder.get ("Pitch"), std::vector<float> ({0.5f}));
    ASSERT_EQ (recorder.get ("Yaw").size(), 1u);
    EXPECT_NEAR (recorder.get ("Yaw")[0], 0.25f, 1.0e-6f);
    EXPECT_EQ (recorder.get ("Pad5"), std::vector<float> ({1.0f}));
    EXPECT_EQ (recorder.get ("Button1"), std::vector<float> ({1.0f}));
    EXPECT_EQ (recorder.get ("Slider3"), std::vector<float> ({0.75f}));
    EXPECT_EQ (recorder.get ("Posture2"), std::vector<float> ({0.0f, 1.0f})); // all cleared, then its own
    EXPECT_EQ (recorder.get ("Posture1"), std::vector<float> ({0.0f}));

    // Feedback leaves from the "DeviceManager" thread's call, on the message thread.
    phone->clear();
    manager->callOnDeviceThread (
        [device]
        {
            device->sendOutput (PhoneIds::Vibrate, 2, 1.0f);
            device->sendOutput (PhoneIds::FeedbackColour, "ff00ff00", 1.0f);
            device->sendOutput (PhoneIds::SetForwards, 0, 1.0f);
            device->sendOutput (OutputIds::OutputValue, 0, 1.0f);
        });
    ASSERT_TRUE (pumpUntil ([&] { return phone->count ("/setForwards") == 1; }));
    pumpFor (100);

    // Discovery cycles go on meanwhile, and each answer asks for data again.
    std::vector<PhoneDatagram> received;
    for (const auto& datagram : phone->getReceived())
        if (datagram.message.address != "/send/me/data")
            received.push_back (datagram);

    ASSERT_EQ (received.size(), 3u);
    EXPECT_EQ (received[0].bytes, OscBytes().string ("/vibrate").string (",i").int32 (2).bytes);
    EXPECT_EQ (received[1].bytes, OscBytes().string ("/colour").string (",s").string ("ff00ff00").bytes);
    EXPECT_EQ (received[2].bytes,
               OscBytes().string ("/setForwards").string (",f").float32 (juce::MathConstants<float>::pi / 2).bytes);
}

TEST_F (PhoneLink, ASecondPhoneOnAnotherAddressCannotInjectValues)
{
    auto device = addPhoneDevice ("phone-a");
    auto phone = makePhone ("127.0.0.2", "phone-a", "Alpha");
    auto intruder = makePhone ("127.0.0.3", "phone-b", "Intruder");
    phone->announce();
    intruder->announce();
    ASSERT_TRUE (pumpUntil ([] { return PhoneDiscoverer::getInstance()->getNumPhones() == 2; }));

    // The intruder sends with the chosen phone's id, then with its own.
    auto forged = phone->data ("/pitch");
    forged.addFloat (1.0f);
    intruder->send (forged);
    auto forgedPad = phone->data ("/pad");
    forgedPad.addInt (0);
    forgedPad.addFloat (1.0f);
    intruder->send (forgedPad);
    intruder->sendFloat ("/pitch", 1.0f);
    intruder->sendIndexed ("/slider", 5, 0.125f);

    sendMarker (*phone, 0.5f);
    settle();

    EXPECT_TRUE (recorder.get ("Pitch").empty());
    EXPECT_TRUE (recorder.get ("Pad1").empty());
    EXPECT_EQ (recorder.get ("Slider6"), std::vector<float> ({0.5f}));
    EXPECT_EQ (recorder.total(), 1u);
}

TEST_F (PhoneLink, AStoredPhoneThatGoesMissingIsSoughtUntilItAnswersAgain)
{
    auto device = addPhoneDevice ("phone-a");
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (stateOf (*device), 1); // an id is stored, before the phone was heard
    EXPECT_FALSE (device->isSearching());

    struct Changes : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } changes;
    device->addChangeListener (&changes);

    // Another phone listed: the stored one is missing.
    auto other = makePhone ("127.0.0.3", "phone-b", "Beta");
    other->announce();
    ASSERT_TRUE (pumpUntil ([&] { return stateOf (*device) == 0; }));
    EXPECT_TRUE (device->isSearching());
    EXPECT_EQ (device->getTree()[PhoneIds::ConnectedPhoneDeviceId].toString(), "phone-a");

    auto phone = makePhone ("127.0.0.2", "phone-a", "Alpha");
    phone->announce();
    ASSERT_TRUE (pumpUntil ([&] { return stateOf (*device) == 1; }));
    EXPECT_FALSE (device->isSearching());
    pumpFor (20);
    EXPECT_EQ (changes.count, 2);

    device->removeChangeListener (&changes);
}

TEST_F (PhoneLink, APhoneWhoseAnswersAreLostKeepsStreamingIntoItsDevice)
{
    host.phoneClock = ([this] { return clockMs.load(); });
    auto device = addPhoneDevice ("phone-a");
    ASSERT_NE (device, nullptr);
    // Not on the network: it answers only when told to, as if its other answers were lost.
    auto phone = std::make_unique<FakePhone> ("127.0.0.2", network.getPort(), computerPort(), "phone-a", "Alpha");
    ASSERT_TRUE (phone->isBound());
    phone->announce();
    auto* discoverer = PhoneDiscoverer::getInstance();
    ASSERT_TRUE (pumpUntil ([&] { return discoverer->getNumPhones() == 1; }));
    sendMarker (*phone, 0.25f);

    // Six seconds on, the phone streams but has not answered: the
    // discoverer's next cycle takes it off the list, not off its device.
    clockMs += 6000;
    phone->sendIndexed ("/slider", 0, 0.5f);
    ASSERT_TRUE (pumpUntil ([&] { return discoverer->getNumPhones() == 0; }));
    pumpFor (50);
    EXPECT_EQ (stateOf (*device), 1);
    EXPECT_FALSE (device->isSearching());
    sendMarker (*phone, 0.75f);
    EXPECT_EQ (recorder.get ("Slider1"), std::vector<float> ({0.5f}));

    // Silent in every way: forgotten at the next cycle; the device looks for it again.
    clockMs += PhoneDiscoverer::staleAfterMs + 1000;
    ASSERT_TRUE (pumpUntil ([&] { return stateOf (*device) == 0; }));
    EXPECT_TRUE (device->isSearching());
}
