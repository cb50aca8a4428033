#pragma once

#include "FakeXsensSuit.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/OscBundle.h"
#include "devices/OscMessage.h"
#include "devices/OscTestSupport.h"
#include "inputdevices/OSCInterface.h"
#include "inputdevices/OscInterfaceIds.h"
#include "platform/RuntimeEnvironment.h"
#include "platform/UdpSocket.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace zarvin::test
{

/** Any OSC program on 127.0.0.1: sends messages, bundles or raw bytes to a port. */
struct OscSender
{
    explicit OscSender (int targetPort)
        : port (targetPort)
    {
    }

    void sendRaw (const std::vector<char>& bytes)
    {
        EXPECT_EQ (socket.write ("127.0.0.1", port, bytes.data(), bytes.size()), long (bytes.size()));
    }

    void send (const OscContent& content) { sendRaw (encodePacket (content)); }

    void sendFloats (const char* address, std::initializer_list<float> values)
    {
        OscMessage message (address);
        for (const float v : values)
            message.addFloat (v);
        send (message);
    }

    int port;
    zarvin::platform::UdpSocket socket;
};

/** A message with one argument of each kind the tests need. */
inline OscMessage messageWithInt (const char* address, int32_t value)
{
    OscMessage message (address);
    message.addInt (value);
    return message;
}

inline OscMessage messageWithString (const char* address, const char* text)
{
    OscMessage message (address);
    message.addString (text);
    return message;
}

/** The "DEVICE" node of a generic OSC device listening on the port, with one input that takes
    the messages to the address under the identifier. */
inline juce::ValueTree makeOscDeviceNode (int uniqueId, int port, const char* address, const char* identifier)
{
    juce::ValueTree device (ModelIds::DEVICE);
    device.setProperty (DeviceIds::DeviceType, OscInterfaceIds::deviceType.toString(), nullptr);
    device.setProperty (DeviceIds::DeviceUniqueId, uniqueId, nullptr);
    device.setProperty (OscInterfaceIds::ReceivePort, port, nullptr);
    juce::ValueTree input (OscInterfaceIds::OSCINPUT);
    input.setProperty (OscInterfaceIds::AddressPattern, address, nullptr);
    input.setProperty (OscInterfaceIds::Identifier, identifier, nullptr);
    device.getOrCreateChildWithName (OscInterfaceIds::OSCINPUTSET, nullptr).appendChild (input, nullptr);
    return device;
}

/** A generic OSC device on a free port of 127.0.0.1 and an OSC program that
    sends to it. No device manager runs: every edit of an input rebuilds the
    device's inputs at once, and values are read where the receive thread
    stores them. */
struct OscDeviceFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        port = findFreePortWithOffset (0);
        ASSERT_GT (port, 0);
        node.setProperty (OscInterfaceIds::ReceivePort, port, nullptr);
        device = std::make_unique<OSCInterface> (node);
        device->connect();
        ASSERT_EQ (device->getBoundPort(), port);
        sender = std::make_unique<OscSender> (port);
    }

    /** Adds an input as the inspector's button does, then sets its properties. */
    juce::ValueTree add (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
    {
        EXPECT_TRUE (device->addInput());
        auto input = node.getChildWithName (OscInterfaceIds::OSCINPUTSET).getChild (device->getNumOscInputs() - 1);
        for (const auto& [name, value] : properties)
            input.setProperty (name, value, nullptr);
        return input;
    }

    int port = -1;
    juce::ValueTree node{ModelIds::DEVICE};
    std::unique_ptr<OSCInterface> device;
    std::unique_ptr<OscSender> sender;
};

} // namespace zarvin::test
