#pragma once

#include "TestDevice.h"
#include "devices/DeviceManager.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace zarvin::test
{

/** Occupies the "DeviceManager" thread with a job until release is signalled. */
inline void blockDeviceThread (DeviceManager& manager, juce::WaitableEvent& release)
{
    auto blocking = std::make_shared<std::atomic<bool>> (false);
    manager.callOnDeviceThread (
        [&release, blocking]
        {
            *blocking = true;
            release.wait (10000);
        });
    ASSERT_TRUE (pumpUntil ([blocking] { return blocking->load(); }));
}

/** A fresh DeviceManager per test, with TestDevice registered under its type
    and an empty project root. Deletes the manager and lets pending releases
    run on the message thread afterwards. */
struct DeviceManagerFixture : ::testing::Test
{
    DeviceManagerFixture()
    {
        DeviceManager::registerDeviceType (TestDevice::typeName.toString(), "Test Device",
                                           [] (const juce::ValueTree& node)
                                           { return std::make_shared<TestDevice> (node); });
        manager = DeviceManager::getInstance();
    }

    ~DeviceManagerFixture() override
    {
        DeviceManager::deleteInstance();
        pumpFor (5);
    }

    /** Runs a job on the "DeviceManager" thread and pumps the message loop until it ran. */
    bool runOnDeviceThread (std::function<void()> job, int timeoutMs = 20000)
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        manager->callOnDeviceThreadWithoutDropping (
            [job, done]
            {
                job();
                *done = true;
            });
        return pumpUntil ([done] { return done->load(); }, timeoutMs);
    }

    void blockDeviceThread (juce::WaitableEvent& release) { zarvin::test::blockDeviceThread (*manager, release); }

    /** Appends a device node to the project's device list. */
    juce::ValueTree addDeviceNode (const juce::Identifier& type, int id)
    {
        auto node = makeDeviceNode (type, id);
        root.getOrCreateChildWithName (ModelIds::DEVICEMANGER, nullptr).appendChild (node, nullptr);
        return node;
    }

    /** Loads the project and waits until every device it can make is in the list. */
    void loadProject (int expectedDevices)
    {
        manager->loadDevices (root);
        ASSERT_TRUE (pumpUntil ([&] { return manager->getNumDevices() == expectedDevices; }));
        pumpFor (5); // the DeviceAdded continuations
    }

    std::shared_ptr<TestDevice> getTestDevice (int id)
    {
        return std::dynamic_pointer_cast<TestDevice> (manager->getDevice (id));
    }

    zarvin::test::EngineTestHost host;
    DeviceManager* manager = nullptr;
    juce::ValueTree root{ModelIds::ZARVIN};
};

} // namespace zarvin::test
