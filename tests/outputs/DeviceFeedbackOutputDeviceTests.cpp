/*
 * Drives an output that passes the values it is sent to a chosen device, and checks the Valid flag
 * it keeps in its node. The fixture gives the host three callbacks: find a device by id, find its
 * node by id, and queue a job for the device thread. Queued jobs run only in runDeviceJobs, so a
 * test that needs an output registered with its device, or released from it, must call that first.
 * A removal then goes from notifyRemoved to the message thread, which has to be pumped before
 * Valid is read.
 */
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/TestDevice.h"
#include "outputs/DeviceFeedbackOutputDevice.h"
#include "outputs/OutputDeviceFactory.h"
#include "outputs/OutputIds.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using zarvin::test::makeDeviceNode;
using zarvin::test::pumpFor;
using zarvin::test::pumpUntil;
using zarvin::test::TestDevice;

namespace
{
/** A device that records what its feedback outputs are asked to do. */
class FeedbackDevice : public TestDevice
{
public:
    using TestDevice::TestDevice;

    void sendOutput (const juce::Identifier& output, juce::var setting, float value) override
    {
        // A call with LED, 00ff00 and 0.5 is stored as "LED 00ff00 0.5"; 1.0 comes out as "1",
        // which the expected strings rely on.
        sent.add (output.toString() + " " + setting.toString() + " " + juce::String (value));
    }

    juce::StringArray sent;
};

/** A project's device list and a stand-in for the "DeviceManager" thread
    whose jobs the test runs when it chooses. */
class DeviceFeedbackOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        deviceList = juce::ValueTree (ModelIds::DEVICEMANGER);

        for (const int id : {20001, 20002})
        {
            auto node = makeDeviceNode (TestDevice::typeName, id);
            deviceList.appendChild (node, nullptr);
            devices.push_back (std::make_shared<FeedbackDevice> (node));
        }

        host = std::make_unique<zarvin::test::EngineTestHost>();
        host->feedbackDeviceAccess = FeedbackDeviceAccess{
            [this] (int id) -> std::shared_ptr<Device>
            {
                for (auto& device : devices)
                    if (device->getDeviceUniqueId() == id)
                        return device;
                return nullptr;
            },
            [this] (int id) { return deviceList.getChildWithProperty (DeviceIds::DeviceUniqueId, id); },
            [this] (std::function<void()> job) { jobs.push_back (std::move (job)); },
        };
    }

    void TearDown() override
    {
        // Outputs destroyed at the end of a test may have left jobs behind; they run while the
        // host still exists.
        runDeviceJobs();
        host.reset();
    }

    void runDeviceJobs()
    {
        // The batch is taken out first, so a job that posts another adds it to the emptied jobs,
        // not to the vector being walked; the new one waits for the next call.
        auto pending = std::move (jobs);
        jobs.clear();

        for (auto& job : pending)
            job();
    }

    /** Removes the device from the project as the device manager does. */
    void removeDevice (size_t index)
    {
        // The node goes before the notice, so whoever reacts to it no longer finds the id in
        // deviceList. The device object stays in devices, which keeps the indexes unchanged.
        deviceList.removeChild (
            deviceList.getChildWithProperty (DeviceIds::DeviceUniqueId, devices[index]->getDeviceUniqueId()), nullptr);
        devices[index]->notifyRemoved();
    }

    static juce::ValueTree feedbackNode (int deviceId)
    {
        juce::ValueTree node (OutputIds::DEVICEFEEDBACKOUTPUT);
        node.setProperty (OutputIds::DeviceUniqueId, deviceId, nullptr)
            .setProperty (OutputIds::OutputIdentifier, "LED", nullptr)
            .setProperty (OutputIds::OutputValue, "00ff00", nullptr);
        return node;
    }

    juce::ValueTree deviceList;
    std::vector<std::shared_ptr<FeedbackDevice>> devices;
    std::vector<std::function<void()>> jobs;
    std::unique_ptr<zarvin::test::EngineTestHost> host;
};
} // namespace

TEST_F (DeviceFeedbackOutputTest, ValuesGoToTheDevicesOutputWithTheStoredSetting)
{
    auto node = feedbackNode (20002);
    auto output = createOutputDevice (node);
    ASSERT_NE (dynamic_cast<DeviceFeedbackOutputDevice*> (output.get()), nullptr);
    EXPECT_TRUE ((bool) node.getProperty (OutputIds::Valid));

    output->sendValue (0.5f);
    // The setting is read from the node at each send, so this change shows in the next record; the
    // index does not, as sendOutput has no argument for it.
    node.setProperty (OutputIds::OutputValue, "0000ff", nullptr);
    node.setProperty (OutputIds::OutputIndex, 3, nullptr);
    output->sendValue (1.0f);

    EXPECT_TRUE (devices[0]->sent.isEmpty());
    EXPECT_EQ (devices[1]->sent, juce::StringArray ({"LED 00ff00 0.5", "LED 0000ff 1"}));
}

TEST_F (DeviceFeedbackOutputTest, NoDeviceMeansNothingIsSent)
{
    juce::ValueTree none (OutputIds::DEVICEFEEDBACKOUTPUT);
    DeviceFeedbackOutputDevice unset (none);
    EXPECT_EQ ((int) none.getProperty (OutputIds::DeviceUniqueId), -1);
    EXPECT_EQ (none.getProperty (OutputIds::OutputIdentifier).toString(), "NULL");
    EXPECT_TRUE ((bool) none.getProperty (OutputIds::Valid)) << "-1 counts as valid";
    unset.sendValue (1.0f);

    // 30000 matches neither 20001 nor 20002, so both lookups come back empty, and unlike -1 it
    // counts as invalid.
    auto unknownNode = feedbackNode (30000);
    DeviceFeedbackOutputDevice unknown (unknownNode);
    EXPECT_FALSE ((bool) unknownNode.getProperty (OutputIds::Valid));
    unknown.sendValue (1.0f);

    EXPECT_TRUE (devices[0]->sent.isEmpty());
    EXPECT_TRUE (devices[1]->sent.isEmpty());
}

TEST_F (DeviceFeedbackOutputTest, RemovingTheDeviceMakesTheOutputInvalid)
{
    auto node = feedbackNode (20001);
    DeviceFeedbackOutputDevice output (node);
    runDeviceJobs(); // a stored output registers with its device too

    removeDevice (0);
    ASSERT_TRUE (pumpUntil ([&] { return !(bool) node.getProperty (OutputIds::Valid); }));
    EXPECT_TRUE (output.isDeviceMissing());

    // Pointing it at a device that exists makes it valid again.
    node.setProperty (OutputIds::DeviceUniqueId, 20002, nullptr);
    // No pumping here: a changed id is checked at once, while a removal reaches the flag through
    // the message thread.
    EXPECT_TRUE ((bool) node.getProperty (OutputIds::Valid));
    runDeviceJobs();
    output.sendValue (2.0f);
    EXPECT_EQ (devices[1]->sent.size(), 1);
}

TEST_F (DeviceFeedbackOutputTest, TheListenerFollowsTheChosenDeviceAndGoesWithTheOutput)
{
    auto node = feedbackNode (20001);
    auto output = std::make_unique<DeviceFeedbackOutputDevice> (node);
    runDeviceJobs();

    node.setProperty (OutputIds::DeviceUniqueId, 20002, nullptr);
    runDeviceJobs();

    // The old device's removal no longer concerns the output.
    removeDevice (0);
    // Nothing is expected to change, so there is no condition to wait for; a fixed time gives a
    // stray update the chance to arrive.
    pumpFor (30);
    EXPECT_TRUE ((bool) node.getProperty (OutputIds::Valid));

    // Once the output is gone and the device has let go, a removal reaches nobody.
    output.reset();
    runDeviceJobs();
    removeDevice (1);
    pumpFor (30);
    // node is a handle to shared data, so it can still be read with the output gone, and true
    // shows that no update was written.
    EXPECT_TRUE ((bool) node.getProperty (OutputIds::Valid));
}

TEST_F (DeviceFeedbackOutputTest, ARemovalPostedBeforeTheOutputWentDoesNothing)
{
    auto node = feedbackNode (20001);
    auto output = std::make_unique<DeviceFeedbackOutputDevice> (node);
    runDeviceJobs();

    removeDevice (0); // posts the validity update to the message thread
    output.reset();   // ... which runs after the output has gone
    pumpFor (30);
    EXPECT_TRUE ((bool) node.getProperty (OutputIds::Valid));
}
