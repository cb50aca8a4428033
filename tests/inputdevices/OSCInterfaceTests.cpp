// The generic OSC device receiving from an OSC program on 127.0.0.1 over a
// real UDP socket: how arguments become values, which messages reach which
// input, what is ignored, the message rate and a port that cannot be bound.
// No device manager runs: values are read where the receive thread stores them.

#include "OscDeviceFixture.h"

#include "devices/OscWire.h"
#include "gloves/RecordingUser.h"

#include <cmath>

using namespace OscInterfaceIds;
using namespace zarvin::test;

namespace
{
struct OscDeviceLink : OscDeviceFixture
{
    /** Sends the packet, then a marker message, and waits until the device took the marker. */
    void sendAndSettle (const OscContent& content)
    {
        const auto before = device->getNumMessagesReceived() + device->getNumDatagramsIgnored();
        sender->send (content);
        sender->send (OscMessage ("/marker"));
        ASSERT_TRUE (pumpUntil (
            [&] { return device->getNumMessagesReceived() + device->getNumDatagramsIgnored() >= before + 2; }));
    }

    float valueOf (const juce::String& id) const
    {
        const auto* input = device->getInput (device->getInputIndex (id));
        return input != nullptr ? input->getValue() : NAN;
    }

    /** Sets every input to a value no test sends, so that a value that does not arrive shows. */
    void mark() const
    {
        for (int i = 0; i < device->getNumInputs(); ++i)
            device->getInput (i)->value = -99.0f;
    }
};

OscMessage floatMessage (const char* address, float value)
{
    OscMessage message (address);
    message.addFloat (value);
    return message;
}
} // namespace

TEST_F (OscDeviceLink, EachKindOfInputTurnsItsArgumentIntoItsValue)
{
    const auto event =
        juce::ValueTree (add ({{AddressPattern, "/e"}, {OscInterfaceIds::InputType, 1}}))[Identifier].toString();
    const auto qualifier =
        juce::ValueTree (add ({{AddressPattern, "/q"}, {OscInterfaceIds::InputType, 2}}))[Identifier].toString();
    const auto movementNode = add ({{AddressPattern, "/m"}});
    const auto movement = movementNode[Identifier].toString();

    const struct
    {
        OscMessage message;
        juce::String input;
        float expected;
        float latestRaw;
    } cases[] = {
        {floatMessage ("/e", 0.7f), event, 0.7f, NAN},         {messageWithInt ("/e", 3), event, 3.0f, NAN},
        {messageWithString ("/e", "7"), event, 0.0f, NAN},     {floatMessage ("/q", 0.0f), qualifier, 0.0f, NAN},
        {floatMessage ("/q", -0.5f), qualifier, 0.0f, NAN},    {floatMessage ("/q", 0.0001f), qualifier, 1.0f, NAN},
        {messageWithString ("/q", "1"), qualifier, 0.0f, NAN}, {floatMessage ("/m", -3.0f), movement, 0.0f, -3.0f},
        {floatMessage ("/m", 0.25f), movement, 0.25f, 0.25f},  {floatMessage ("/m", 7.0f), movement, 1.0f, 7.0f},
        {messageWithInt ("/m", 1), movement, 1.0f, 1.0f},
    };

    for (const auto& c : cases)
    {
        mark();
        sendAndSettle (c.message);
        EXPECT_FLOAT_EQ (valueOf (c.input), c.expected) << c.message.address;
        if (!std::isnan (c.latestRaw))
            EXPECT_FLOAT_EQ (device->getOscInput (2)->getLatestValue(), c.latestRaw);
    }
}

TEST_F (OscDeviceLink, AMovementWhoseRangeIsEmptyOrReversedAlwaysGivesZero)
{
    auto input = add ({{AddressPattern, "/m"}, {InputMinValue, 2.0}, {InputMaxValue, 4.0}});
    const auto id = input[Identifier].toString();

    sendAndSettle (floatMessage ("/m", 3.0f));
    EXPECT_FLOAT_EQ (valueOf (id), 0.5f);

    for (const auto& [low, high] : {std::pair (1.0, 1.0), std::pair (5.0, 2.0)})
    {
        input.setProperty (InputMinValue, low, nullptr);
        input.setProperty (InputMaxValue, high, nullptr);
        for (const float raw : {-10.0f, 1.0f, 3.0f, 10.0f})
        {
            mark();
            sendAndSettle (floatMessage ("/m", raw));
            EXPECT_EQ (valueOf (id), 0.0f) << low << ".." << high << " raw " << raw;
        }
    }
}

TEST_F (OscDeviceLink, AQualifierSetSelectsTheItemItsValueTruncatesTo)
{
    const auto id =
        juce::ValueTree (add ({{AddressPattern, "/set"}, {OscInterfaceIds::InputType, 4}}))[Identifier].toString();

    const struct
    {
        float raw;
        std::array<float, 3> items;
        float state;
    } cases[] = {
        {1.9f, {0, 1, 0}, 1}, {-0.5f, {1, 0, 0}, 0},  {5.0f, {0, 0, 0}, 5}, {0.0f, {1, 0, 0}, 0},
        {2.0f, {0, 0, 1}, 2}, {-1.0f, {0, 0, 0}, -1}, {NAN, {0, 0, 0}, -1}, {1e30f, {0, 0, 0}, -1},
    };

    for (const auto& c : cases)
    {
        mark();
        sendAndSettle (floatMessage ("/set", c.raw));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (valueOf (id + "_" + juce::String (k + 1)), c.items[(size_t) k]) << c.raw << " item " << k;
        EXPECT_EQ (valueOf (id), c.state) << c.raw;
    }

    // A string argument reads as 0: the first item.
    mark();
    sendAndSettle (messageWithString ("/set", "2"));
    EXPECT_EQ (valueOf (id + "_1"), 1.0f);
}

TEST_F (OscDeviceLink, OnlyTheExactAddressAndAnArgumentInsideTheMessageReachAnInput)
{
    const auto first = juce::ValueTree (add ({{AddressPattern, "/pair"}, {Argument, 0}}))[Identifier].toString();
    const auto second = juce::ValueTree (add ({{AddressPattern, "/pair"}, {Argument, 1}}))[Identifier].toString();
    const auto third = juce::ValueTree (add ({{AddressPattern, "/pair"}, {Argument, 2}}))[Identifier].toString();
    const auto negative = juce::ValueTree (add ({{AddressPattern, "/pair"}, {Argument, -1}}))[Identifier].toString();
    const auto wild = juce::ValueTree (add ({{AddressPattern, "/p*"}}))[Identifier].toString();

    mark();
    OscMessage pair ("/pair");
    pair.addFloat (0.2f);
    pair.addFloat (0.6f);
    sendAndSettle (pair);
    EXPECT_FLOAT_EQ (valueOf (first), 0.2f);
    EXPECT_FLOAT_EQ (valueOf (second), 0.6f);
    EXPECT_EQ (valueOf (third), -99.0f);
    EXPECT_EQ (valueOf (negative), -99.0f);
    EXPECT_EQ (valueOf (wild), -99.0f);

    mark();
    sendAndSettle (floatMessage ("/Pair", 0.5f));
    sendAndSettle (floatMessage ("/pair/", 0.5f));
    EXPECT_EQ (valueOf (first), -99.0f);

    // A pattern is compared as text, never expanded.
    sendAndSettle (floatMessage ("/p*", 0.4f));
    EXPECT_FLOAT_EQ (valueOf (wild), 0.4f);
    EXPECT_EQ (valueOf (first), -99.0f);
}

namespace
{
/** A bundle's bytes around elements given as bytes, so a test can frame them as it likes. */
std::vector<char> bundleOf (const std::vector<std::vector<char>>& elements)
{
    std::vector<char> bytes{'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};

    for (const auto& element : elements)
    {
        char size[4];
        OscWire::write32 (size, (uint32_t) element.size());
        bytes.insert (bytes.end(), size, size + 4);
        bytes.insert (bytes.end(), element.begin(), element.end());
    }

    return bytes;
}

/** The message inside this many bundles, each the only element of the one around it. */
std::vector<char> nested (int bundles, const std::vector<char>& message)
{
    auto bytes = message;
    for (int i = 0; i < bundles; ++i)
        bytes = bundleOf ({bytes});
    return bytes;
}
} // namespace

TEST_F (OscDeviceLink, MessagesInsideBundlesAreTakenAsIfSentAlone)
{
    const auto a = juce::ValueTree (add ({{AddressPattern, "/a"}}))[Identifier].toString();
    const auto b = juce::ValueTree (add ({{AddressPattern, "/b"}}))[Identifier].toString();
    const auto toA = [] (float v) { return encodePacket (floatMessage ("/a", v)); };
    const auto toB = [] (float v) { return encodePacket (floatMessage ("/b", v)); };
    OscMessage wrongType ("/a");
    wrongType.addDouble (0.5);

    // Deepest the codec reads: the outermost bundle at depth 0, the innermost at its limit.
    const auto deepest = nested (OscBundle::maxNestingDepth + 1, toA (0.625f));
    ASSERT_TRUE (OscBundle (deepest.data(), deepest.size()).isValid());
    const auto tooDeep = nested (OscBundle::maxNestingDepth + 2, toA (0.875f));
    ASSERT_FALSE (OscBundle (tooDeep.data(), tooDeep.size()).isValid());

    auto beyondTheData = bundleOf ({toA (0.25f), toB (0.5f)});
    OscWire::write32 (beyondTheData.data() + 16 + 4 + toA (0.25f).size(), 1000);

    const struct
    {
        const char* what;
        std::vector<char> bytes;
        float a, b;
        uint32_t taken, ignored;
    } cases[] = {
        {"two messages", bundleOf ({toA (0.25f), toB (0.5f)}), 0.25f, 0.5f, 2, 0},
        {"a bundle inside a bundle", bundleOf ({bundleOf ({toA (0.75f)}), toB (0.125f)}), 0.75f, 0.125f, 2, 0},
        {"the same address twice: the last wins", bundleOf ({toA (0.1f), toA (0.2f)}), 0.2f, -99.0f, 2, 0},
        {"an unusable message among usable ones", bundleOf ({encodePacket (wrongType), toB (0.375f)}), -99.0f, 0.375f,
         1, 1},
        {"at the codec's nesting limit", deepest, 0.625f, -99.0f, 1, 0},
        {"one bundle deeper", tooDeep, -99.0f, -99.0f, 0, 1},
        {"an element reaching past the data", beyondTheData, -99.0f, -99.0f, 0, 1},
        {"no elements", bundleOf ({}), -99.0f, -99.0f, 0, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        mark();
        const auto taken = device->getNumMessagesReceived();
        const auto ignored = device->getNumDatagramsIgnored();

        // The bundle may still be on its way when the marker is sent, so the wait counts
        // both: datagrams on loopback arrive in order, so the marker taken means the bundle was.
        sender->sendRaw (c.bytes);
        sender->send (OscMessage ("/marker"));
        EXPECT_TRUE (pumpUntil (
            [&]
            {
                return device->getNumMessagesReceived() >= taken + c.taken + 1 &&
                       device->getNumDatagramsIgnored() >= ignored + c.ignored;
            }));

        EXPECT_FLOAT_EQ (valueOf (a), c.a);
        EXPECT_FLOAT_EQ (valueOf (b), c.b);
        EXPECT_EQ (device->getNumMessagesReceived(), taken + c.taken + 1); // and the marker
        EXPECT_EQ (device->getNumDatagramsIgnored(), ignored + c.ignored);
    }

    // Bundled messages count toward the rate the tile shows.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            sender->sendRaw (bundleOf ({toA (0.5f)}));
            return device->isReceiving();
        }));
}

TEST_F (OscDeviceLink, AnAddressOrTypeTheDeviceCannotUseIsIgnoredWithOneNoticePerAddress)
{
    const auto id = juce::ValueTree (add ({{AddressPattern, "/x"}}))[Identifier].toString();
    mark();

    OscMessage wrongType ("/x");
    wrongType.addDouble (0.5);
    OscMessage mixed ("/x");
    mixed.addFloat (0.5f);
    mixed.arguments.emplace_back().setInt64 (1);

    for (int round = 0; round < 3; ++round)
    {
        sendAndSettle (wrongType);
        sendAndSettle (mixed);
        sender->sendRaw ({'/', 'a', ' ', 'b', 0, 0, 0, 0, ',', 'f', 0, 0, 0, 0, 0, 0});
        sender->sendRaw ({'/', 'e', '\xff', 0, ',', 'f', 0, 0, 0, 0, 0, 0});
    }
    sendAndSettle (OscMessage ("/marker"));

    EXPECT_EQ (valueOf (id), -99.0f);
    ASSERT_TRUE (pumpUntil ([&] { return device->getIgnoredAddresses().size() >= 3; }));
    pumpFor (OSCInterface::rateIntervalMs + 200);
    EXPECT_EQ (device->getIgnoredAddresses(), juce::StringArray ({"/x", "/a b", "/e\\xff"}));
}

TEST_F (OscDeviceLink, TheDeviceIsReceivingOnlyWhileTheLastSecondHadMessages)
{
    EXPECT_FALSE (device->isReceiving());

    // Keeps sending until a one-second window with messages has closed.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            sender->send (OscMessage ("/anything"));
            return device->isReceiving();
        }));

    ASSERT_TRUE (pumpUntil ([&] { return !device->isReceiving(); }));
}

TEST_F (OscDeviceLink, ABusyPortIsToldOnceAndTakenWhenItIsFreed)
{
    RecordingUser user;
    DialogService::ScopedAnswerer answering (user);

    const int busyPort = findFreePortWithOffset (0);
    auto occupier = std::make_unique<zarvin::platform::UdpSocket>();
    ASSERT_TRUE (occupier->bindToPort (busyPort));

    node.setProperty (ReceivePort, busyPort, nullptr);
    EXPECT_EQ (device->getBoundPort(), -1);
    ASSERT_TRUE (pumpUntil ([&] { return user.notices.size() == 1; }));
    EXPECT_EQ (user.notices[0], "OSC Device: The OSC Device cannot receive on port " + juce::String (busyPort) +
                                    ": another program uses it, or it is not allowed. It tries again every 1.5 "
                                    "seconds.");

    pumpFor (2 * OSCInterface::retryIntervalMs); // retries, told no more
    EXPECT_EQ (user.notices.size(), 1);
    EXPECT_EQ (device->getBoundPort(), -1);

    occupier.reset();
    ASSERT_TRUE (pumpUntil ([&] { return device->getBoundPort() == busyPort; }));
    EXPECT_EQ (user.notices.size(), 1);

    // Ports no socket can have count as busy too; those found together are told together.
    for (const int impossible : {0, -5, 70000})
        node.setProperty (ReceivePort, impossible, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return user.notices.size() == 2; }));
    EXPECT_TRUE (user.notices[1].contains ("cannot receive on ports -5, 0, 70000: ")) << user.notices[1];
    EXPECT_EQ (device->getBoundPort(), -1);
}

TEST_F (OscDeviceLink, ManyDevicesOnOneBusyPortAreToldInOneNotice)
{
    RecordingUser user;
    DialogService::ScopedAnswerer answering (user);

    node.setProperty (DeviceIds::UserDeviceName, "Synth Knobs", nullptr);

    // Made in one turn of the message loop, as a project's devices are.
    std::vector<std::unique_ptr<OSCInterface>> more;
    for (int i = 0; i < 20; ++i)
    {
        juce::ValueTree sameDevice (ModelIds::DEVICE);
        sameDevice.setProperty (ReceivePort, port, nullptr);
        more.push_back (std::make_unique<OSCInterface> (sameDevice));
    }

    ASSERT_TRUE (pumpUntil ([&] { return user.notices.size() == 1; }));
    pumpFor (200);
    EXPECT_EQ (user.notices.size(), 1);
    // The port is this program's own: the notice names the device that holds it.
    EXPECT_EQ (user.notices[0], "OSC Device: The OSC Device cannot receive on port " + juce::String (port) +
                                    ": the OSC Device \"Synth Knobs\" uses it. It tries again every 1.5 seconds.");
}

TEST_F (OscDeviceLink, ADisconnectedDeviceLetsGoOfItsPortForGood)
{
    RecordingUser user;
    DialogService::ScopedAnswerer answering (user);

    device->disconnect();
    EXPECT_EQ (device->getBoundPort(), -1);
    zarvin::platform::UdpSocket next;
    EXPECT_TRUE (next.bindToPort (port)); // free at once, for the next project's device

    // Nothing binds it again: neither a new port nor the retry.
    node.setProperty (ReceivePort, findFreePortWithOffset (0), nullptr);
    pumpFor (OSCInterface::retryIntervalMs + 500);
    EXPECT_EQ (device->getBoundPort(), -1);
    EXPECT_TRUE (user.notices.isEmpty());
}
