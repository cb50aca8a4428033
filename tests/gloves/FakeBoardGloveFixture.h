#pragma once

#include "FakeNgimuBoard.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "gloves/NgimuGlove.h"
#include "gloves/NgimuGloveIds.h"
#include "gloves/NgimuGloveScanner.h"
#include "platform/RuntimeEnvironment.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zarvin::test
{

/** A project holding one right NGIMU glove, "Right Glove", whose board is the fake
    board on 127.0.0.37: the glove finder hands the glove the board's settings and
    the glove learns the computer's port by retargeting. A test adds the glove with
    addGlove() and closes its own windows in closeViews(). */
class FakeBoardGloveFixture : public ::testing::Test, public UdpBoardSetup
{
protected:
    FakeBoardGloveFixture (const char* boardName, int deviceId)
        : UdpBoardSetup (boardName)
        , gloveId (deviceId)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        network.retargetBasePort = computerPort - boardLastByte;
        // A board's answers are awaited a second per try: a loaded machine can delay
        // them past the board protocol's 200 ms, and these tests are not about that.
        network.replyWaitMs = 1000;
        host.boardNetwork = network;
        NgimuGlove::registerDeviceType();
        board->setAnswer ("/glove/left", OscMessage ("/glove/left", false)); // a right glove
        manager = DeviceManager::getInstance();
    }

    void TearDown() override
    {
        streamer.reset();
        closeViews();
        host.gloveFinder = {};
        DeviceManager::deleteInstance();
        pumpFor (20);
        NgimuGloveHelpers::Scanner::releaseInstance(); // made on this test's network, if a glove asked it
        host.boardNetwork.reset();
    }

    /** Closes the test's windows on the glove, once the stream has stopped and before the glove goes. */
    virtual void closeViews() {}

    /** Adds the glove to the project and waits for its device. The finder connects it
        to the fake board as the glove found (or finds no board without one). */
    void addGlove (std::optional<NgimuGloveHelpers::GloveInfo> found)
    {
        host.gloveFinder = (
            [this, found] (NgimuGlove& glove)
            {
                if (!found.has_value())
                {
                    glove.gloveNotFound();
                    return;
                }

                auto info = *found;
                info.settings = settings;
                info.settings.receivePort = 0; // learnt by retargeting
                glove.connectToFoundGlove (info);
            });

        addGloveNode();
    }

    /** Adds the glove to the project as a project file brings it, and waits for its
        device; with no finder installed, the program's glove scanner looks for it. */
    void addGloveNode()
    {
        root.getOrCreateChildWithName (ModelIds::DEVICEMANGER, nullptr).appendChild (makeGloveNode(), nullptr);
        manager->loadDevices (root);
        ASSERT_TRUE (pumpUntil ([this] { return manager->getNumDevices() == 1; }));
    }

    /** The glove's node as a project stores it. */
    juce::ValueTree makeGloveNode() const
    {
        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (DeviceIds::DeviceType, NgimuGloveIds::deviceType.toString(), nullptr);
        node.setProperty (DeviceIds::DeviceUniqueId, gloveId, nullptr);
        node.setProperty (DeviceIds::UserDeviceName, "Right Glove", nullptr);
        node.setProperty (NgimuGloveIds::Hand, 1, nullptr);
        return node;
    }

    /** Waits until the glove's board link is up. */
    bool waitUntilConnected()
    {
        return pumpUntil ([this] { return (int) glove()->getConnectionState().getValue() == 1; }, 20000);
    }

    std::shared_ptr<NgimuGlove> glove() { return std::dynamic_pointer_cast<NgimuGlove> (manager->getDevice (gloveId)); }

    const int gloveId;
    zarvin::test::EngineTestHost host;
    NgimuHelpers::BoardNetwork network;
    DeviceManager* manager = nullptr;
    juce::ValueTree root{ModelIds::ZARVIN};
    std::unique_ptr<BoardStreamer> streamer;
};

} // namespace zarvin::test
