/*
 * Checks how OscOutputDevice turns an address pattern and a value into an OSC datagram and where
 * it sends it. The pattern is parsed into an address and arguments, one of which is the slot for
 * the value; sendValue fills that slot and sends the encoded message to the current target. The
 * target follows the node's own host and port or a shared destination from OscDestinationManager,
 * and property changes apply to the living output. Real UDP sockets on this machine catch the
 * datagrams, so the tests compare actual bytes, partly with oscdump as a second receiver.
 */
#include "PrivateTempFolder.h"
#include "devices/DatagramBatch.h"
#include "outputs/OscDestinationManager.h"
#include "outputs/OscOutputDevice.h"
#include "outputs/OutputIds.h"
#include "platform/RuntimeEnvironment.h"
#include "support/MessageLoop.h"

#include "support/OscDump.h"

#include <gtest/gtest.h>

using Bytes = std::vector<uint8_t>;
using zarvin::test::OscDump;

namespace
{
/** A UDP socket on 127.0.0.1 that catches what the outputs send. */
struct Catcher
{
    // Port 0 lets the system pick a free port, so tests running side by side do not collide;
    // port() tells which one it was.
    Catcher() { bound = socket.bindToPort (0, "127.0.0.1"); }

    int port() const { return socket.getBoundPort(); }

    // Returns one datagram, or no bytes when none arrives in time, so an empty result also serves
    // as the proof that nothing was sent.
    Bytes next (int timeoutMs = 2000)
    {
        if (socket.waitUntilReady (true, timeoutMs) != 1)
            return {};

        Bytes data (2048);
        const auto size = socket.read (data.data(), (int) data.size(), false);
        // A failed read reports a negative size, which would become a huge size_t without the
        // lower limit of 0.
        data.resize ((size_t) juce::jmax (0, size));
        return data;
    }

    juce::DatagramSocket socket{false};
    bool bound = false;
};

// The probe socket closes on return, which frees the port for the other process that is to bind
// it.
int findFreeUdpPort()
{
    juce::DatagramSocket probe (false);
    probe.bindToPort (0, "127.0.0.1");
    return probe.getBoundPort();
}

juce::ValueTree oscNode (const juce::String& pattern, int port)
{
    juce::ValueTree node (OutputIds::OSCOUTPUT);
    node.setProperty (OutputIds::AddressPattern, pattern, nullptr).setProperty (OutputIds::SendPort, port, nullptr);
    return node;
}

// "/mix 3 $ on" with the value 0.5: address, type tags ",ifs", int 3, float 0.5, "on".
const Bytes mixMessage{'/', 'm', 'i', 'x', 0, 0, 0,    0, ',', 'i', 'f', 's', 0, 0,
                       0,   0,   0,   0,   0, 3, 0x3F, 0, 0,   0,   'o', 'n', 0, 0};

class OscOutputDeviceTest : public ::testing::Test
{
protected:
    // Destinations live in a shared manager, which would otherwise carry them over into the next
    // test.
    void TearDown() override { OscDestinationManager::deleteInstance(); }
};
} // namespace

TEST (OscAddressPattern, PatternsBecomeAnAddressAndArguments)
{
    struct Case
    {
        const char* pattern;
        const char* address;
        const char* types;
        int valueIndex;
    };

    // The first $ marks the value's place; without one the value is appended, so "/fx 0.25 2" has
    // it at index 2. A second $ is plain text, and so are "1.2.3" and "-4", because a number here
    // is only digits with at most one point. Extra spaces make no empty arguments. A first word
    // without a slash is dropped and leaves the address empty, and a blank pattern has no value
    // slot at all, hence -1.
    const Case cases[] = {
        {"/synth/cutoff", "/synth/cutoff", "f", 0},
        {"/mix 3 $ on", "/mix", "ifs", 1},
        {"/fx 0.25 2", "/fx", "fif", 2},
        {"/a $ $", "/a", "fs", 0},
        {"/vol 1.2.3 -4 $", "/vol", "ssf", 2},
        {"/a  b", "/a", "sf", 1},
        {"  /t .5 5. . x  ", "/t", "fffsf", 4},
        {"noslash 1", "", "if", 1},
        {"noslash", "", "f", 0},
        {"", "", "", -1},
        {"   ", "", "", -1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pattern);
        OscMessage message;
        EXPECT_EQ (OscOutputDevice::parseAddressPattern (c.pattern, message), c.valueIndex);
        EXPECT_EQ (message.address, c.address);

        std::string types;

        for (const auto& argument : message.arguments)
            types += argument.getType();

        EXPECT_EQ (types, c.types);
    }

    OscMessage message;
    // A point makes a float even without digits beside it, so a lone "." is 0.0. An integer too
    // large for 32 bits is held at the maximum instead of wrapping around.
    OscOutputDevice::parseAddressPattern ("/p 0.25 2 5. .5 . abc 99999999999999999999", message);
    EXPECT_FLOAT_EQ (message.arguments[0].getFloat(), 0.25f);
    EXPECT_EQ (message.arguments[1].getInt(), 2);
    EXPECT_FLOAT_EQ (message.arguments[2].getFloat(), 5.0f);
    EXPECT_FLOAT_EQ (message.arguments[3].getFloat(), 0.5f);
    EXPECT_FLOAT_EQ (message.arguments[4].getFloat(), 0.0f);
    EXPECT_EQ (message.arguments[5].getString(), "abc");
    EXPECT_EQ (message.arguments[6].getInt(), std::numeric_limits<int32_t>::max());
}

TEST_F (OscOutputDeviceTest, DatagramsMatchTheMessageBytesAtASocketAndAtOscdump)
{
    zarvin::test::PrivateTempFolder temp;
    Catcher catcher;
    ASSERT_TRUE (catcher.bound);

    auto node = oscNode ("/mix 3 $ on", catcher.port());
    OscOutputDevice output (node);
    EXPECT_EQ (output.getTargetHost(), "127.0.0.1");

    output.sendValue (0.5f);
    EXPECT_EQ (catcher.next(), mixMessage);

    output.sendValue (127.0f);
    auto second = mixMessage;
    // The address and the type tags take 8 bytes each and the integer 4, so the float starts at
    // byte 20. It is big-endian: 127.0 is 42 FE 00 00, and the last two bytes are zero in both
    // messages.
    second[20] = 0x42, second[21] = 0xFE; // 127.0f
    EXPECT_EQ (catcher.next(), second);

    // The comparison at the socket is already done here, so only the part with the external tool
    // is left out.
    if (!juce::File (OscDump::path).existsAsFile())
        GTEST_SKIP() << "oscdump (liblo-tools) is not installed";

    const int dumpPort = findFreeUdpPort();
    OscDump dump (dumpPort, temp.get().getChildFile ("oscdump.bin"));
    ASSERT_TRUE (dump.started);
    // The same output is pointed at the new port while it is alive; no second device is needed.
    node.setProperty (OutputIds::SendPort, dumpPort, nullptr);

    // oscdump needs a moment to listen (longer on a loaded machine): send until it has caught one.
    for (int i = 0; i < 400 && dump.received().empty(); ++i)
    {
        // Values sent before oscdump listens are lost, so the loop repeats for up to 400 times 50
        // ms, which is 20 seconds.
        output.sendValue (0.5f);
        juce::Thread::sleep (50);
    }

    const auto received = dump.received();
    ASSERT_GE (received.size(), mixMessage.size());
    // Several sends may have been caught. They are all the same 28 bytes, so the total must be a
    // multiple of that.
    EXPECT_EQ (received.size() % mixMessage.size(), 0u);
    EXPECT_EQ (Bytes (received.begin(), received.begin() + (long) mixMessage.size()), mixMessage);
}

TEST_F (OscOutputDeviceTest, PatternEditsTakeEffectWithTheNextValue)
{
    Catcher catcher;
    auto node = oscNode ("", catcher.port());
    OscOutputDevice output (node);

    output.sendValue (1.0f);
    // An empty string still takes four zero bytes in OSC, and the lone comma is padded to four as
    // well. The value is left out because a blank pattern has no slot for it.
    EXPECT_EQ (catcher.next(), (Bytes{0, 0, 0, 0, ',', 0, 0, 0})) << "no address and no argument";

    node.setProperty (OutputIds::AddressPattern, "/a", nullptr);
    output.sendValue (2.0f);
    EXPECT_EQ (catcher.next(), (Bytes{'/', 'a', 0, 0, ',', 'f', 0, 0, 0x40, 0, 0, 0}));
}

TEST_F (OscOutputDeviceTest, DefaultsAndTheTargetRules)
{
    juce::ValueTree node (OutputIds::OSCOUTPUT);
    OscOutputDevice output (node);
    // The node started without properties, so the device itself has written the default pattern
    // into it.
    EXPECT_EQ (node.getProperty (OutputIds::AddressPattern).toString(), "/address");
    EXPECT_EQ (output.getTargetHost(), "127.0.0.1");
    EXPECT_EQ (output.getTargetPort(), 9000);
    EXPECT_EQ (output.getMessage().address, "/address");
    EXPECT_EQ (output.getValueArgumentIndex(), 0);

    // A destination id that no destination has: no host, port 8000.
    node.setProperty (OutputIds::OscDestination, "feed", nullptr);
    // Type 2 takes the target from the chosen destination instead of the node's own address.
    node.setProperty (OutputIds::OscOutputType, 2, nullptr);
    EXPECT_EQ (output.getTargetHost(), "");
    EXPECT_EQ (output.getTargetPort(), 8000);

    auto destination = OscDestinationManager::getInstance()->addDestination();
    destination.setProperty (OutputIds::Port, 9100, nullptr);
    // The output finds a destination by its id, so the new one counts only once its id is in the
    // node.
    node.setProperty (OutputIds::OscDestination, destination.getProperty (OutputIds::UniqueId), nullptr);
    EXPECT_EQ (output.getTargetHost(), "127.0.0.1");
    EXPECT_EQ (output.getTargetPort(), 9100);

    // Edits of the destination re-target every output that uses it.
    destination.setProperty (OutputIds::Port, 9200, nullptr);
    EXPECT_EQ (output.getTargetPort(), 9200);
    // A new name leads to the same target again.
    destination.setProperty (OutputIds::Name, "Renamed", nullptr);
    EXPECT_EQ (output.getTargetPort(), 9200);

    // The own address applies at once, whatever the type, until the next update.
    node.setProperty (OutputIds::SendPort, 9300, nullptr);
    EXPECT_EQ (output.getTargetPort(), 9300);
    destination.setProperty (OutputIds::Port, 9201, nullptr);
    EXPECT_EQ (output.getTargetPort(), 9201);

    // Another type leaves the target as it was.
    node.setProperty (OutputIds::OscOutputType, 7, nullptr);
    EXPECT_EQ (output.getTargetPort(), 9201);
    // Type 1 goes back to the node's own address, where the 9300 set earlier is still stored.
    node.setProperty (OutputIds::OscOutputType, 1, nullptr);
    EXPECT_EQ (output.getTargetPort(), 9300);

    // The editors' announcements change nothing.
    node.sendPropertyChangeMessage (OutputIds::Select);
    EXPECT_EQ (output.getTargetPort(), 9300);
}

TEST_F (OscOutputDeviceTest, LoopbackOnlyRunsSendNothingBeyondThisMachine)
{
    if (!zarvin::platform::isLoopbackOnly())
        GTEST_SKIP() << "ZARVIN_LOOPBACK_ONLY is not set";

    Catcher catcher;
    auto node = oscNode ("/x", catcher.port());
    OscOutputDevice output (node);
    const Bytes expected{'/', 'x', 0, 0, ',', 'f', 0, 0, 0x3F, 0x80, 0, 0};

    // A broadcast comes back to this machine; other hosts are refused.
    node.setProperty (OutputIds::IPAddress, "255.255.255.255", nullptr);
    output.sendValue (1.0f);
    EXPECT_EQ (catcher.next(), expected);

    for (const auto* host : {"10.1.2.3", "8.8.8.8", "example.com", ""})
    {
        node.setProperty (OutputIds::IPAddress, host, nullptr);
        output.sendValue (1.0f);
        // Silence is the expected result here, so a short wait keeps the four hosts from adding
        // seconds to the run.
        EXPECT_TRUE (catcher.next (100).empty()) << host;
    }

    // A refused host must not block the output for good: the next permitted address works again.
    node.setProperty (OutputIds::IPAddress, "127.0.0.1", nullptr);
    output.sendValue (1.0f);
    EXPECT_EQ (catcher.next(), expected);
}

// On the "DeviceManager" thread the outputs' datagrams wait in its batch and
// leave together when its step ends, each with its own bytes and value.
TEST_F (OscOutputDeviceTest, SendsOnAThreadWithABatchLeaveTogetherWhenItEnds)
{
    Catcher catcher;
    auto mixNode = oscNode ("/mix 3 $ on", catcher.port());
    auto plainNode = oscNode ("/a", catcher.port());
    OscOutputDevice mix (mixNode), plain (plainNode);

    {
        DatagramBatch batch;
        // The batch applies to this thread for as long as this object lives. It needs a name,
        // since an unnamed temporary would end in the same statement, and it is destroyed before
        // the batch it refers to.
        const DatagramBatch::Installed installed (batch);
        mix.sendValue (0.5f);
        plain.sendValue (2.0f);
        // This is the second value from the same output while its first still waits, so the
        // waiting datagram must hold its own bytes and not refer to the output's message.
        mix.sendValue (127.0f);
        EXPECT_EQ (batch.getNumWaiting(), 3);
        EXPECT_TRUE (catcher.next (100).empty());
    }

    auto second = mixMessage;
    second[20] = 0x42, second[21] = 0xFE; // 127.0f
    // The datagrams arrive in the order they were sent, across both outputs: mix, plain, then mix
    // again.
    EXPECT_EQ (catcher.next(), mixMessage);
    EXPECT_EQ (catcher.next(), (Bytes{'/', 'a', 0, 0, ',', 'f', 0, 0, 0x40, 0, 0, 0}));
    EXPECT_EQ (catcher.next(), second);
}
