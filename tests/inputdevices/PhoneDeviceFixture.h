#pragma once

#include "FakeNgimuBoard.h"
#include "core/ModelIds.h"
#include "inputdevices/PhoneController.h"
#include "inputdevices/PhoneDiscoverer.h"
#include "inputdevices/PhoneIds.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

/** A phone device chosen to follow the phone "phone-a", whose discoverer
    listens on a free port of its own; the discoverer goes with the test. */
struct PhoneDeviceFixture : ::testing::Test
{
    void SetUp() override
    {
        host.phoneNetwork = PhoneNetwork{zarvin::test::findFreeUdpPort(), 0};
        juce::ValueTree node (ModelIds::DEVICE);
        node.setProperty (PhoneIds::ConnectedPhoneDeviceId, "phone-a", nullptr);
        phone = std::make_shared<PhoneController> (node);
    }

    void TearDown() override
    {
        phone.reset();
        PhoneDiscoverer::deleteInstance();
        host.phoneNetwork.reset();
        zarvin::test::pumpFor (5);
    }

    zarvin::test::EngineTestHost host;
    std::shared_ptr<PhoneController> phone;
};
