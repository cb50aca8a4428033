// Hostile datagrams against every UDP port the program listens on, each
// started the way the running program starts it: the OSC remote control, the
// generic OSC device, the x-OSC glove's receive port, the phone discoverer, the
// NGIMU discovery's answer port and the suit's stream. Each kind of attack
// (oversized, truncated, bad type tags, malformed UTF-8, deeply nested
// bundles, floods of new addresses, random bytes, senders forging their
// address) is sent by the thousand while the message thread must keep running
// posted jobs, and the heap must not grow with the number of datagrams.

#include "GloveProject.h"
#include "IsolatedServices.h"
#include "app/AppServices.h"
#include "core/ModelIds.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "devices/OscMessage.h"
#include "devices/OscTestSupport.h"
#include "gloves/FakeNgimuBoard.h"
#include "gloves/FakeXoscBoard.h"
#include "gloves/NgimuDiscoverer.h"
#include "inputdevices/FakeXsensSuit.h"
#include "inputdevices/OSCInterface.h"
#include "inputdevices/OscInterfaceIds.h"
#include "inputdevices/PhoneDiscoverer.h"
#include "inputdevices/XsensController.h"
#include "inputdevices/XsensIds.h"
#include "outputs/PrivateTempFolder.h"
#include "platform/RuntimeEnvironment.h"
#include "support/EngineTestHost.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZARVIN_TEST_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZARVIN_TEST_SANITIZER_HEAP 1
#endif

#if ZARVIN_TEST_SANITIZER_HEAP
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace
{
using namespace zarvin::test;
using Bytes = std::vector<char>;

/** Bytes the heap holds for live blocks (freed blocks a sanitizer keeps in
    quarantine do not count). */
size_t liveHeapBytes()
{
#if ZARVIN_TEST_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

Bytes bytesOf (const std::string& text)
{
    return Bytes (text.begin(), text.end());
}

Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** OSC text: the bytes, a NUL and padding to a multiple of four. */
void appendOscText (Bytes& out, const std::string& text)
{
    out.insert (out.end(), text.begin(), text.end());
    out.push_back (0);
    while (out.size() % 4 != 0)
        out.push_back (0);
}

void appendBigEndian (Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back ((char) (value >> shift));
}

/** A message whose address and type tags are written as given, followed by raw argument bytes. */
Bytes rawMessage (const std::string& address, const std::string& tags, const Bytes& arguments = {})
{
    Bytes out;
    appendOscText (out, address);
    appendOscText (out, tags);
    out.insert (out.end(), arguments.begin(), arguments.end());
    return out;
}

/** A bundle holding a bundle holding ... depth levels, with one message at the bottom.
    Written outside in, so that deep ones cost their size, not their size times their depth. */
Bytes nestedBundles (int depth)
{
    const Bytes message = encodePacket (OscMessage ("/deep"));
    constexpr size_t header = 20; // "#bundle", the time tag, the element's size
    Bytes packet;
    packet.reserve (header * (size_t) depth + message.size());

    for (int level = 0; level < depth; ++level)
    {
        appendOscText (packet, "#bundle");
        appendBigEndian (packet, 0);
        appendBigEndian (packet, 1);
        appendBigEndian (packet, (uint32_t) (header * (size_t) (depth - level - 1) + message.size()));
    }

    packet.insert (packet.end(), message.begin(), message.end());
    return packet;
}

//==============================================================================
/** What one socket of the program expects: its port (opened again when the
    listener only listens for a while), and a datagram it would take, sent by
    the given 127.0.0.x address and naming it where the protocol names one. */
struct Target
{
    std::string name;
    std::function<int()> open;
    std::function<Bytes (const std::string& senderAddress)> plausible;
};

/** The datagrams of one kind of attack, and whether they come from forged loopback addresses. */
struct Attack
{
    const char* name;
    std::function<std::vector<Bytes> (const Target&)> make;
    bool fromManySenders = false;
};

const std::vector<Attack>& attacks()
{
    static const std::vector<Attack> all{
        {"oversized",
         [] (const Target& target)
         {
             auto padded = target.plausible ("127.0.0.1");
             padded.resize (65507, 'x');
             Bytes hugeBlob = rawMessage ("/a", ",b");
             appendBigEndian (hugeBlob, 0x7ffffff0u);
             hugeBlob.resize (65000, 0);
             Bytes endlessText = rawMessage ("/a", ",s");
             endlessText.resize (65000, 'y'); // a string that never ends
             Bytes endlessAddress (65507, '/');
             std::vector<Bytes> big (50, padded);
             big.insert (big.end(), {hugeBlob, endlessText, endlessAddress});
             return big;
         }},
        {"truncated",
         [] (const Target& target)
         {
             std::vector<Bytes> cut;
             for (const auto& whole : {target.plausible ("127.0.0.1"), nestedBundles (3)})
                 for (size_t length = 0; length < whole.size(); ++length)
                     cut.emplace_back (whole.begin(), whole.begin() + (long) length);
             return cut;
         }},
        {"bad type tags",
         [] (const Target&)
         {
             Bytes fourBytes;
             appendBigEndian (fourBytes, 1);
             return std::vector<Bytes>{
                 rawMessage ("/a", "iiii", fourBytes),             // no comma
                 rawMessage ("/a", ",Q", fourBytes),               // an unknown tag
                 rawMessage ("/a", "," + std::string (4000, 'i')), // arguments that are not there
                 rawMessage ("/a", ",[[[[[[[[[[[[[[[[[[[[", {}),   // arrays never closed
                 rawMessage ("/a", ",]]]]", {}),                   // arrays never opened
                 rawMessage ("/a", ",ssss", bytesOf ("abc")),      // texts without end
                 rawMessage ("/a", ",bbbb", fourBytes),            // a blob longer than the datagram
                 rawMessage ("/a", ",hdt", fourBytes),             // 64-bit values cut short
                 bytesOf (std::string ("/a\0\0,iiiiiiii", 14)),    // the tag text never ends
                 rawMessage ("", ",i", fourBytes),                 // no address
                 rawMessage ("no-slash", ",i", fourBytes),         // not an address
             };
         }},
        {"malformed UTF-8",
         [] (const Target& target)
         {
             std::vector<Bytes> texts;
             for (const std::string& bad :
                  {std::string ("\xc0\x80", 2) + "after a NUL written long", std::string ("\xff\xfe"),
                   std::string ("\x80\x80\x80"), std::string ("\xf0\x9f\x98"), std::string ("\xed\xa0\x80"),
                   std::string ("\xf4\x90\x80\x80")})
             {
                 Bytes text;
                 appendOscText (text, bad + std::string (40, 'z'));
                 texts.push_back (rawMessage ("/" + bad, ",s", text));
                 texts.push_back (rawMessage ("/a", ",ss", text + text));
                 texts.push_back (rawMessage ("/phone/info", ",sss", text + text + text));
                 texts.push_back (rawMessage ("/ahoy", ",siis", text + Bytes (8, 0) + text));
                 texts.push_back (rawMessage ("/ping", ",s", text));

                 // The target's own datagram with every letter turned into the bad bytes.
                 auto spoiled = target.plausible ("127.0.0.1");
                 for (size_t i = 0; i + bad.size() <= spoiled.size(); i += 4)
                     if (std::isalpha ((unsigned char) spoiled[i]))
                         std::memcpy (spoiled.data() + i, bad.data(), std::min<size_t> (bad.size(), 4));
                 texts.push_back (spoiled);
             }
             return texts;
         }},
        {"nested bundles",
         [] (const Target&) {
             return std::vector<Bytes>{nestedBundles (64), nestedBundles (1000), nestedBundles (3200)};
         }},
        {"flood of new addresses",
         [] (const Target&)
         {
             std::vector<Bytes> flood;
             for (int i = 0; i < 2000; ++i)
             {
                 OscMessage message (("/flood/" + std::to_string (i)).c_str());
                 message.addInt (i);
                 message.addString ("x");
                 flood.push_back (encodePacket (message));
             }
             return flood;
         }},
        {"random bytes",
         [] (const Target&)
         {
             std::mt19937 random (20261217);
             std::vector<Bytes> noise;
             for (int i = 0; i < 600; ++i)
             {
                 Bytes datagram (random() % 1500);
                 for (auto& b : datagram)
                     b = (char) random();
                 if (i % 3 == 0 && !datagram.empty())
                     datagram[0] = i % 2 == 0 ? '/' : '#';
                 noise.push_back (std::move (datagram));
             }
             return noise;
         }},
        {"forged senders", [] (const Target&) { return std::vector<Bytes>(); }, // made per sender below
         true},
    };
    return all;
}

constexpr int forgedSenders = 60;
constexpr int datagramsPerForgedSender = 20;
/** A job posted to the message thread must run within this while a flood arrives. */
constexpr double responsiveBoundMs = 2000.0;

std::string forgedAddress (int index)
{
    return "127.0.0." + std::to_string (2 + index);
}

/** Sends the datagrams on a thread of its own while the message thread keeps
    posting itself jobs; returns the longest wait of a job. */
double sendWhileMeasuring (const std::function<void()>& send)
{
    std::atomic<bool> done{false};
    std::thread sender (
        [&]
        {
            send();
            done = true;
        });

    double longestMs = 0.0;

    while (!done)
    {
        const auto posted = std::chrono::steady_clock::now();
        auto ran = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([ran] { *ran = true; });
        pumpUntil ([&] { return ran->load(); }, 60000);
        const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - posted;
        longestMs = std::max (longestMs, waited.count());
    }

    sender.join();
    return longestMs;
}

struct CancellingAnswerer : DialogService::Answerer
{
    int answerQuestion (const DialogService::Question&) override { return 0; }
};

constexpr int oscDeviceId = 4101;
constexpr int suitId = 4102;
constexpr int suitReplyOffset = 3;

class HostileDatagrams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        ASSERT_TRUE (board.isBound());
        ASSERT_TRUE (streamer.isBound());

        const auto ngimuPorts = findFreeUdpPorts (2);
        ngimuNetwork.ahoyPort = ngimuPorts[0];
        ngimuNetwork.ahoyAnswerPort = ngimuPorts[1];
        standIns.phoneNetwork = PhoneNetwork{findFreePort(), 0};
        suitReceivePort = findFreePortWithOffset (suitReplyOffset);
        ASSERT_GT (suitReceivePort, 0);
        standIns.xsensLinkPorts = XsensLinkPorts{streamer.getPort(), suitReceivePort};

        services.install();
        services.startServices();

        // A project with a generic OSC device, an x-OSC glove and a suit, opened as a file would be.
        auto project = services.loadProject ({});
        oscDevicePort = findFreePortWithOffset (0);
        gloveReceivePort = findFreePort();
        juce::ValueTree oscDevice (ModelIds::DEVICE);
        oscDevice.setProperty (DeviceIds::DeviceType, OscInterfaceIds::deviceType.toString(), nullptr);
        oscDevice.setProperty (DeviceIds::DeviceUniqueId, oscDeviceId, nullptr);
        oscDevice.setProperty (OscInterfaceIds::ReceivePort, oscDevicePort, nullptr);
        juce::ValueTree suit (ModelIds::DEVICE);
        suit.setProperty (DeviceIds::DeviceType, XsensIds::deviceType.toString(), nullptr);
        suit.setProperty (DeviceIds::DeviceUniqueId, suitId, nullptr);
        auto devices = project.getChildWithName (ModelIds::DEVICEMANGER);
        devices.appendChild (oscDevice, nullptr);
        devices.appendChild (suit, nullptr);
        board.answerPings (gloveReceivePort, "127.0.0.1");
        GloveProject::addGlove (project, board.getPort(), gloveReceivePort);
        services.loadProject (project.createCopy());

        auto* manager = DeviceManager::getInstance();
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                return manager->getDevice (oscDeviceId) != nullptr && manager->getDevice (suitId) != nullptr &&
                       manager->getDevice (GloveProject::gloveId) != nullptr;
            }));

        auto oscInterface = std::dynamic_pointer_cast<OSCInterface> (manager->getDevice (oscDeviceId));
        ASSERT_NE (oscInterface, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return oscInterface->getBoundPort() == oscDevicePort; }));

        // The suit is connected as its tile's button connects it.
        auto xsens = std::dynamic_pointer_cast<XsensController> (manager->getDevice (suitId));
        ASSERT_NE (xsens, nullptr);
        streamer.answerHandshakes (suitReceivePort, suitReplyOffset);
        xsens->startHandshake();
        ASSERT_TRUE (pumpUntil ([&] { return (int) xsens->getConnectionState().getValue() == 1; }));

        ASSERT_NE (PhoneDiscoverer::getInstance(), nullptr);
        ASSERT_GT (PhoneDiscoverer::getInstance()->getReceivePort(), 0);

        ngimu = NgimuHelpers::Discoverer::create (ngimuNetwork);
    }

    void TearDown() override
    {
        ngimu.reset();
        services.uninstall();
        pumpFor (200);
        standIns.phoneNetwork.reset();
        standIns.xsensLinkPorts.reset();
    }

    std::vector<Target> targets()
    {
        const auto message = [] (const char* address, auto&& addArguments)
        {
            OscMessage m (address);
            addArguments (m);
            return encodePacket (m);
        };

        return {
            {"OSC remote control", [this] { return services.getOscControl()->getPort(); },
             [message] (const std::string&) { return message ("/scene", [] (OscMessage& m) { m.addInt (2); }); }},
            {"generic OSC device", [this] { return oscDevicePort; },
             [message] (const std::string&)
             { return message ("/hostile/value", [] (OscMessage& m) { m.addFloat (0.5f); }); }},
            {"x-OSC glove", [this] { return gloveReceivePort; },
             [message] (const std::string&)
             {
                 return message ("/inputs/analogue",
                                 [] (OscMessage& m)
                                 {
                                     for (const float v : GloveProject::flexAt (0.5f))
                                         m.addFloat (v);
                                 });
             }},
            {"phone discoverer", [] { return PhoneDiscoverer::getInstance()->getReceivePort(); },
             [message] (const std::string& sender)
             {
                 return message ("/phone/info",
                                 [&] (OscMessage& m)
                                 {
                                     m.addString ("phone-" + sender);
                                     m.addString (sender);
                                     m.addString ("Phone at " + sender);
                                 });
             }},
            {"NGIMU discovery",
             [this]
             {
                 ngimu->scanNetwork(); // its answer port is open during a scan only
                 return ngimuNetwork.ahoyAnswerPort;
             },
             [message] (const std::string& sender)
             {
                 return message ("/ahoy",
                                 [&] (OscMessage& m)
                                 {
                                     m.addString (sender);
                                     m.addInt (8000);
                                     m.addInt (9000);
                                     m.addString ("NGIMU " + sender);
                                 });
             }},
            {"suit stream", [this] { return suitReceivePort + suitReplyOffset; },
             [] (const std::string&)
             {
                 const auto frame = SuitFrame().encode();
                 return Bytes (frame.begin(), frame.end());
             }},
        };
    }

    /** Every attack on every target once; returns the number of datagrams sent. */
    int attackEverything()
    {
        int sent = 0;

        for (const auto& target : targets())
        {
            for (const auto& attack : attacks())
            {
                SCOPED_TRACE (target.name + ": " + attack.name);
                const int port = target.open();
                EXPECT_GT (port, 0);
                const auto datagrams = attack.make (target);

                const double longestMs = sendWhileMeasuring (
                    [&]
                    {
                        if (!attack.fromManySenders)
                        {
                            juce::DatagramSocket socket (false);
                            for (const auto& d : datagrams)
                                socket.write ("127.0.0.1", port, d.data(), (int) d.size());
                            sent += (int) datagrams.size();
                            return;
                        }

                        for (int i = 0; i < forgedSenders; ++i)
                        {
                            juce::DatagramSocket socket (false);
                            if (!socket.bindToPort (0, forgedAddress (i)))
                                continue;

                            // Datagrams that name the sender, and ones that name another address.
                            for (int k = 0; k < datagramsPerForgedSender; ++k)
                            {
                                const auto d = target.plausible (k % 2 == 0 ? forgedAddress (i) : "127.0.0.1");
                                socket.write ("127.0.0.1", port, d.data(), (int) d.size());
                                ++sent;
                            }
                        }
                    });

                EXPECT_LT (longestMs, responsiveBoundMs) << "the message thread stalled";
                longestWaitMs = std::max (longestWaitMs, longestMs);
            }
        }

        pumpFor (300); // what the floods posted is handled
        return sent;
    }

    PrivateTempFolder temp;
    CancellingAnswerer answerer;
    DialogService::ScopedAnswerer scopedAnswerer{answerer};
    ScopedAdapters adapters{{"127.0.0.1"}};
    FakeXoscBoard board{0};
    FakeXsensSuit streamer;
    NgimuHelpers::BoardNetwork ngimuNetwork;
    int oscDevicePort = -1, gloveReceivePort = -1, suitReceivePort = -1;
    EngineStandIns standIns;
    AppServices services{isolatedServices (temp.get(), &standIns)};
    std::shared_ptr<NgimuHelpers::Discoverer> ngimu;
    double longestWaitMs = 0.0;
};
} // namespace

TEST_F (HostileDatagrams, EveryListeningSocketSurvivesEveryKindOfAttackWithTheMessageThreadResponsiveAndMemoryBounded)
{
    // The first round fills whatever is bounded (lists of ignored addresses,
    // phones, boards, queues); after it, more attacks must not need more memory.
    const int firstRound = attackEverything();
    EXPECT_GT (firstRound, 10000);
    const auto heapAfterFirstRound = liveHeapBytes();

    int later = 0;
    for (int round = 0; round < 3; ++round)
        later += attackEverything();

    const auto heapAfterAll = liveHeapBytes();
    const auto growth = heapAfterAll > heapAfterFirstRound ? heapAfterAll - heapAfterFirstRound : 0;
    std::printf ("%d datagrams; longest wait of a posted job %.1f ms; heap %zu -> %zu bytes\n", firstRound + later,
                 longestWaitMs, heapAfterFirstRound, heapAfterAll);
    EXPECT_LT (growth, size_t (4 << 20)) << later << " more datagrams grew the heap from " << heapAfterFirstRound
                                         << " to " << heapAfterAll << " bytes";

    // What the forged senders could list stays within the bounds.
    ASSERT_NE (PhoneDiscoverer::getInstanceWithoutCreating(), nullptr);
    EXPECT_LE (PhoneDiscoverer::getInstance()->getNumPhones(), PhoneDiscoverer::maxPhones);
    EXPECT_LE ((int) ngimu->getFoundBoards().size(), NgimuHelpers::Discoverer::maxBoardsPerScan);

    // Every listener still takes what it is for.
    auto oscInterface = std::dynamic_pointer_cast<OSCInterface> (DeviceManager::getInstance()->getDevice (oscDeviceId));
    ASSERT_NE (oscInterface, nullptr);
    const auto before = oscInterface->getNumMessagesReceived();
    juce::DatagramSocket socket (false);
    const auto valid = targets()[1].plausible ("127.0.0.1");
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            socket.write ("127.0.0.1", oscDevicePort, valid.data(), (int) valid.size());
            return oscInterface->getNumMessagesReceived() > before;
        }));
}
