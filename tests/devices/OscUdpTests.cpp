/*
 * Runs the OSC and UDP classes against real sockets and real receiving threads on the loopback
 * interface. A fake peer stands in for the remote device: it sends raw datagrams to the class
 * under test, or reads what that class sent, and the bytes are compared with an encoded packet or
 * parsed back. Because datagrams are handled on another thread, tests wait for a count, up to a
 * deadline, before they check results. Port numbers come from the system by binding to port 0. The
 * later tests turn to the kernel's receive queue, the wake-ups of an idle receiving thread and the
 * batching of outgoing datagrams.
 */
#include "OscTestSupport.h"

#include "devices/DatagramBatch.h"
#include "devices/OscBundle.h"
#include "devices/OscReceiver.h"
#include "devices/OscSocket.h"
#include "devices/OscUdpSender.h"
#include "devices/UdpReceiveThread.h"
#include "platform/RuntimeEnvironment.h"
#include "platform/UdpSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

using zarvin::platform::UdpSocket;
using zarvin::test::encodePacket;
using zarvin::test::RecordingOscListener;

namespace
{
/** A fake peer on 127.0.0.1: sends raw datagrams and reads what arrives. */
struct FakePeer
{
    // Port 0 lets the system pick an unused port, which port() then reports. An EXPECT is used
    // because the ASSERT macros return from the function, which a constructor does not allow.
    FakePeer() { EXPECT_TRUE (socket.bindToPort (0)); }

    int port() const { return socket.getBoundPort(); }

    void sendRaw (int toPort, const std::vector<char>& bytes)
    {
        // A failed ASSERT leaves only this helper, not the test that called it; the test then goes
        // on and fails at its next wait or comparison.
        ASSERT_EQ (socket.write ("127.0.0.1", toPort, bytes.data(), bytes.size()), long (bytes.size()));
    }

    /** The next datagram, or nothing after the timeout. */
    std::vector<char> receive (int timeoutMs = 5000)
    {
        // The wait bounds the time a missing datagram can cost: the caller gets an empty vector
        // and its comparison fails instead of hanging.
        if (socket.waitUntilReadable (timeoutMs) != UdpSocket::WaitResult::readable)
            return {};
        // Larger than the biggest UDP payload over IPv4, 65507 bytes, so no datagram is cut short.
        std::vector<char> bytes (65535);
        const long size = socket.read (bytes.data(), bytes.size());
        // A negative result would turn into a huge size_t, so it is clamped to 0; a failed read
        // then looks the same as an empty datagram or a timeout.
        bytes.resize (size_t (std::max (0L, size)));
        return bytes;
    }

    UdpSocket socket;
};

// The send port is the peer's, the receive port is the one the class under test listens on; a
// receive port of 0 leaves the choice to the system.
OscConnectionSettings settingsFor (int sendPort, int receivePort)
{
    OscConnectionSettings settings;
    settings.ip = juce::IPAddress ("127.0.0.1");
    settings.sendPort = sendPort;
    settings.receivePort = receivePort;
    return settings;
}

/** A port that was free a moment ago. */
int freePort()
{
    // Nothing reserves the port after the return, so another process could take it before the
    // caller binds it. It serves tests that must know a port number before they open it.
    UdpSocket probe;
    EXPECT_TRUE (probe.bindToPort (0));
    return probe.getBoundPort();
}

// Returns a unique_ptr because a bundle owns its elements through pointers, messages and nested
// bundles alike.
std::unique_ptr<OscMessage> messageWithInt (const char* address, int value)
{
    auto message = std::make_unique<OscMessage> (address);
    message->addInt (value);
    return message;
}

// The socket is declared last and so destroyed first, while the listener it reports to still
// exists. TearDown also unregisters the listener before any member goes away.
class OscSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so without the loopback
        // restriction no test of this fixture sends anything.
        ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
        socket.addListener (&listener);
    }

    void TearDown() override { socket.removeListener (&listener); }

    bool openOnFreePort() { return socket.open (settingsFor (peer.port(), 0)); }

    FakePeer peer;
    RecordingOscListener listener;
    OscSocket socket;
};
} // namespace

TEST_F (OscSocketTest, OpenBindsAndNotifiesState)
{
    ASSERT_TRUE (openOnFreePort());
    EXPECT_GT (socket.getReceivePort(), 0);
    // Read without waiting: the notification has to be made before open() returns.
    const auto states = listener.getStates();
    ASSERT_EQ (states.size(), 1u);
    // The pair holds the connection state and an error text: 1 with an empty text for success,
    // against 0 with a message in the port-in-use test.
    EXPECT_EQ (states[0], std::make_pair (1, std::string()));
}

// Four messages go in as first, second, a bundle holding nested, and last. They come out as one
// flat list at indices 0 to 3, each with the time tag of the bundle that directly encloses it.
TEST_F (OscSocketTest, NestedBundlesArriveFlattenedInWireOrder)
{
    ASSERT_TRUE (openOnFreePort());

    OscBundle inner;
    inner.setTimeTag (77);
    inner.elements.push_back (messageWithInt ("/nested", 3));

    OscBundle outer;
    outer.setTimeTag (55);
    outer.elements.push_back (messageWithInt ("/first", 1));
    outer.elements.push_back (messageWithInt ("/second", 2));
    // The inner bundle is moved to the heap here, so it has to be complete by now; adding to it
    // afterwards would not reach the packet.
    outer.elements.push_back (std::make_unique<OscBundle> (std::move (inner)));
    outer.elements.push_back (messageWithInt ("/last", 4));

    peer.sendRaw (socket.getReceivePort(), encodePacket (outer));
    ASSERT_TRUE (listener.waitForMessages (4));

    const auto messages = listener.getMessages();
    ASSERT_EQ (messages.size(), 4u);
    const std::vector<std::string> expected = {"/first", "/second", "/nested", "/last"};
    EXPECT_EQ (listener.getAddresses(), expected);
    EXPECT_EQ (messages[2].arguments[0].getInt(), 3);
    EXPECT_EQ (messages[0].getTimeTag(), 55u);
    EXPECT_EQ (messages[2].getTimeTag(), 77u);
    // Once the nested bundle ends, the outer tag counts again: a receiver that merely remembered
    // the last tag it saw would report 77 here.
    EXPECT_EQ (messages[3].getTimeTag(), 55u);
}

// Five datagrams go out and two messages come back: an empty one from the datagram of 5 bytes, and
// the well-formed one sent last. That last one is also the marker that the earlier four have been
// dealt with, as they queue in order on one socket.
TEST_F (OscSocketTest, MalformedDatagrams)
{
    ASSERT_TRUE (openOnFreePort());
    const int port = socket.getReceivePort();

    peer.sendRaw (port, {});                  // reaches nobody
    peer.sendRaw (port, {'/', 'a', 0, 0, 0}); // not a multiple of 4: an empty message
    peer.sendRaw (port, {'x', 'y', 'z', 0});  // ignored
    // The bundle marker with its terminator takes 8 bytes and a time tag needs 8 more, but just 4
    // follow. The total of 12 is a multiple of 4, so the length rule alone does not catch it.
    const std::vector<char> badBundle = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0};
    peer.sendRaw (port, badBundle); // delivers nothing
    peer.sendRaw (port, encodePacket (OscMessage ("/after", true)));

    ASSERT_TRUE (listener.waitForMessages (2));
    const auto messages = listener.getMessages();
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_TRUE (messages[0].isEmpty());
    EXPECT_EQ (messages[0].getTimeTag(), 0u);
    // If one of the ignored datagrams had produced a message, it would stand at this index
    // instead.
    EXPECT_EQ (messages[1].address, "/after");
}

TEST_F (OscSocketTest, SendGoesToTheRemotePortOfTheLastOpen)
{
    ASSERT_TRUE (openOnFreePort());
    socket.send (OscMessage ("/hello", "board"));

    const auto received = peer.receive();
    OscMessage message;
    // Parsing returns 0 for success. This is an ASSERT because the lines below index into the
    // arguments, which a failed parse need not have filled.
    ASSERT_EQ (message.parse (received.data(), received.size()), 0);
    EXPECT_EQ (message.address, "/hello");
    EXPECT_EQ (message.arguments[0].getString(), "board");
}

TEST_F (OscSocketTest, PortInUseFailsWithOneNotification)
{
    // Has to stay in scope until open() has been tried, since it is what keeps the port occupied.
    UdpSocket holder;
    ASSERT_TRUE (holder.bindToPort (0));
    const int taken = holder.getBoundPort();

    EXPECT_FALSE (socket.open (settingsFor (peer.port(), taken)));
    const auto states = listener.getStates();
    // A failed open reports once, with state 0 and the port number in the text; it does not add a
    // separate notification for closing.
    ASSERT_EQ (states.size(), 1u);
    EXPECT_EQ (states[0], std::make_pair (0, "Socket error: failed to connect to port: " + std::to_string (taken)));
}

TEST_F (OscSocketTest, ReopeningReleasesTheFirstPort)
{
    // Both numbers are chosen up front because the test must name the first port again after the
    // socket has left it.
    const int first = freePort();
    const int second = freePort();
    FakePeer otherPeer;

    ASSERT_TRUE (socket.open (settingsFor (peer.port(), first)));
    ASSERT_TRUE (socket.open (settingsFor (otherPeer.port(), second)));

    UdpSocket rebind; // the first port is free again
    EXPECT_TRUE (rebind.bindToPort (first));

    // The second open has to replace both directions: datagrams to the second port reach the
    // listener, and send() goes to the second peer's port, no longer to the first's.
    otherPeer.sendRaw (second, encodePacket (OscMessage ("/second")));
    ASSERT_TRUE (listener.waitForMessages (1));

    socket.send (OscMessage ("/to-second-peer"));
    EXPECT_FALSE (otherPeer.receive().empty());
}

TEST_F (OscSocketTest, CloseNotifiesEvenWhenNeverOpened)
{
    socket.close();
    const auto states = listener.getStates();
    ASSERT_EQ (states.size(), 1u);
    // An ordinary close gives state 0 with an empty text, which sets it apart from a failed open.
    EXPECT_EQ (states[0], std::make_pair (0, std::string()));
}

TEST_F (OscSocketTest, CloseStopsReception)
{
    ASSERT_TRUE (openOnFreePort());
    // Read while the socket is open, as the number is needed after close() to try binding it
    // again.
    const int port = socket.getReceivePort();
    socket.close();

    UdpSocket rebind;
    // Bound right after close(), with no wait in between, so the port must be free by the time
    // close() returns.
    EXPECT_TRUE (rebind.bindToPort (port));
}

namespace
{
// Called on the receiver's thread while the test thread polls the count, hence the atomic. The
// plain pointer is enough for the other field because it is set before connect() and not changed
// later.
struct CountingListener : OscReceiver::Listener
{
    void oscMessageReceived (const OscMessage&) override
    {
        ++calls;
        // Calls back into the receiver from within its own notification, so removal has to work on
        // the very thread that is walking the list.
        if (removeSelfFrom != nullptr)
            removeSelfFrom->removeListener (this);
    }

    std::atomic<int> calls{0};
    OscReceiver* removeSelfFrom = nullptr;
};
} // namespace

// The listener that removes itself sits between two others. If its removal shifted the list under
// the walk, the last one would be passed over for the first message and end with 1 call instead of
// 2.
TEST (OscReceiver, ListenerMayRemoveItselfDuringTheWalk)
{
    ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
    OscReceiver receiver;
    CountingListener first, removing, last;
    removing.removeSelfFrom = &receiver;
    receiver.addListener (&first);
    receiver.addListener (&removing);
    receiver.addListener (&last);
    receiver.addListener (&last); // ignored: already present
    // A null entry must not be stored, as the walk would call through it at the first message.
    receiver.addListener (nullptr);

    ASSERT_TRUE (receiver.connect (0));
    FakePeer peer;
    peer.sendRaw (receiver.getPort(), encodePacket (OscMessage ("/one")));
    peer.sendRaw (receiver.getPort(), encodePacket (OscMessage ("/two")));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    // The loop watches only the first listener. The other counts are settled by disconnect(),
    // which has to let a walk in progress finish before it returns.
    while (first.calls < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    receiver.disconnect();
    EXPECT_EQ (first.calls, 2);
    // Two messages give 2 calls; had the second addListener of the same object taken effect, there
    // would be 4.
    EXPECT_EQ (last.calls, 2);
    EXPECT_EQ (removing.calls, 1);
}

TEST (OscReceiver, DisconnectIsPromptAndRepeatable)
{
    OscReceiver receiver;
    receiver.disconnect(); // never connected: nothing happens
    ASSERT_TRUE (receiver.connect (0));
    EXPECT_TRUE (receiver.isConnected());

    // No datagram is on its way, so the receiving thread has nothing to wake it but disconnect()
    // itself. The bound of 5 seconds is wide enough for a busy machine and still catches a call
    // that gets stuck.
    const auto started = std::chrono::steady_clock::now();
    receiver.disconnect();
    EXPECT_FALSE (receiver.isConnected());
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));
    receiver.disconnect();
}

TEST (OscUdpSender, SendsOneDatagramToAHostOrTheTarget)
{
    ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
    FakePeer peer;
    OscUdpSender sender;

    OscMessage message ("/big");
    std::vector<char> blob (3000, 'x'); // larger than the sender's stack buffer
    message.arguments.emplace_back().setBlob (blob.data(), blob.size());
    EXPECT_TRUE (sender.send (message, "127.0.0.1", peer.port()));
    // Comparing the whole packet also shows that it left as one datagram, since receive() reads
    // just one and a split would come up short.
    EXPECT_EQ (peer.receive(), encodePacket (message));

    // The target is what the send() overload without host and port uses.
    sender.setTarget ("127.0.0.1", peer.port());
    EXPECT_TRUE (sender.send (OscMessage ("/small")));
    EXPECT_EQ (peer.receive(), encodePacket (OscMessage ("/small")));

    EXPECT_FALSE (sender.send (OscMessage ("/x"), "not an address", peer.port()));
}

// With ZARVIN_LOOPBACK_ONLY=1 no broadcast leaves the machine: it arrives on 127.0.0.1.
TEST (OscUdpSender, BroadcastsStayOnLoopback)
{
    ASSERT_TRUE (zarvin::platform::isLoopbackOnly()); // never broadcast for real
    FakePeer peer;
    OscUdpSender sender;

    EXPECT_TRUE (sender.send (OscMessage ("/ahoy"), "255.255.255.255", peer.port()));
    EXPECT_EQ (peer.receive(), encodePacket (OscMessage ("/ahoy")));

    // The broadcast form of a single subnet is redirected in the same way as the general one
    // above.
    EXPECT_TRUE (sender.send (OscMessage ("/ahoy"), "192.168.1.255", peer.port()));
    EXPECT_EQ (peer.receive(), encodePacket (OscMessage ("/ahoy")));

    EXPECT_FALSE (sender.send (OscMessage ("/ahoy"), "10.1.2.3", peer.port()));
    // An ordinary outside host is refused, not redirected. The timeout is short because a passing
    // test waits for all of it.
    EXPECT_TRUE (peer.receive (200).empty());
}

namespace
{
/** The system's cap on a socket's receive queue. */
int receiveQueueCap()
{
    // Linux limits the buffer size a process may ask for to this value. Where the file does not
    // exist the result is 0, which makes the burst test skip and leaves the queue size test with a
    // minimum of 1.
    juce::File cap ("/proc/sys/net/core/rmem_max");
    return cap.existsAsFile() ? cap.loadFileAsString().trim().getIntValue() : 0;
}

/** Polls until the condition holds, up to a generous bound; whether it held. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The condition is tested before the clock, so one that already holds returns at once without
    // a sleep.
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

/** Counts datagrams; the first one holds the receiving thread until released. */
struct HoldingHandler : UdpReceiveThread::Handler
{
    void datagramReceived (const char*, size_t, uint32_t) override
    {
        // fetch_add returns the old value, so just the first call sees 0 and blocks. The count has
        // gone up by then, which lets the test see that the thread is held. The wait has no
        // timeout: the event must be signalled before the thread can be ended.
        if (received.fetch_add (1) == 0)
            release.wait (-1);
    }

    std::atomic<int> received{0};
    juce::WaitableEvent release;
};
} // namespace

// A device's burst arrives while its receiving thread does not run (a busy
// machine): the kernel queues the whole burst instead of dropping most of it.
TEST (UdpReceiveThread, ABurstWaitsInTheKernelWhileTheThreadIsHeld)
{
    // With a lower cap the kernel grants a smaller queue than requested, and losing part of the
    // burst would say nothing about the code.
    if (receiveQueueCap() < UdpSocket::deviceReceiveBufferBytes)
        GTEST_SKIP() << "net.core.rmem_max is below the queue the devices ask for";

    // Declared before the thread that calls it, so that it is destroyed after it.
    HoldingHandler handler;
    UdpReceiveThread thread ("burst", handler);
    ASSERT_TRUE (thread.connect (0));

    FakePeer peer;
    // The packet takes 64 bytes: 12 for the padded address, 12 for the comma and ten type letters
    // with padding, and 40 for the floats. The kernel charges more than that per datagram, as it
    // counts its own bookkeeping.
    OscMessage value ("/sensors");
    for (int i = 0; i < 10; ++i)
        value.addFloat (0.25f * float (i));
    const auto bytes = encodePacket (value);

    peer.sendRaw (thread.getPort(), bytes);
    // The burst may start only when the thread is known to be held; otherwise it could drain part
    // of the queue during the sending and hide a queue that is too small.
    ASSERT_TRUE (waitUntil ([&] { return handler.received.load() == 1; }));

    // Held in the first datagram, the thread reads nothing while the burst arrives.
    constexpr int burst = 2000;
    for (int i = 0; i < burst; ++i)
        peer.sendRaw (thread.getPort(), bytes);

    handler.release.signal();
    // The total is 2001: the datagram that held the thread and the 2000 that waited behind it.
    EXPECT_TRUE (waitUntil ([&] { return handler.received.load() == burst + 1; }))
        << handler.received.load() - 1 << " of " << burst << " datagrams arrived";
    thread.disconnect();
}

TEST (UdpSocket, TheReceiveQueueCanBeEnlarged)
{
    UdpSocket socket;
    ASSERT_TRUE (socket.bindToPort (0));
    const int before = socket.getReceiveBufferSize();
    ASSERT_GT (before, 0);

    ASSERT_TRUE (socket.setReceiveBufferSize (UdpSocket::deviceReceiveBufferBytes));
    // The kernel grants at most its cap, so the smaller of request and cap is expected. With a cap
    // of 212992 and a larger request, that is 212992, while Linux reports twice as much. An
    // unknown cap of 0 becomes 1, which still demands a positive size.
    const int expected = std::min (UdpSocket::deviceReceiveBufferBytes, std::max (receiveQueueCap(), 1));
    EXPECT_GE (socket.getReceiveBufferSize(), expected); // the kernel counts its bookkeeping too

    // The static forms take a raw descriptor; -1 is no open socket, so the setter reports failure
    // and the getter answers -1.
    EXPECT_FALSE (UdpSocket::setReceiveBufferSize (-1, 4096));
    EXPECT_EQ (UdpSocket::getReceiveBufferSize (-1), -1);
}

namespace
{
/** The voluntary context switches of this process's thread with that name, -1 when none has it. */
long long wakeUpsOfThreadNamed (const juce::String& name)
{
    // Linux lists each thread of the process as a folder here, with its name in "comm". The kernel
    // cuts names to 15 characters, so the name searched for must not be longer; "idle-receive" has
    // 12.
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getChildFile ("comm").loadFileAsString().trim() != name)
            continue;

        // The match is on the start of the line because a second counter, for involuntary
        // switches, contains the same words after a prefix.
        for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
            if (line.startsWith ("voluntary_ctxt_switches:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    }
    return -1;
}

struct CountingHandler : UdpReceiveThread::Handler
{
    void datagramReceived (const char*, size_t, uint32_t) override { ++received; }
    std::atomic<int> received{0};
};
} // namespace

// An idle device costs nothing: its thread sleeps in the socket until a
// datagram comes instead of looking every so often, and still ends at once.
TEST (UdpReceiveThread, AnIdleThreadSleepsUntilADatagramComes)
{
    CountingHandler handler;
    UdpReceiveThread thread ("idle-receive", handler);
    ASSERT_TRUE (thread.connect (0));

    FakePeer peer;
    peer.sendRaw (thread.getPort(), encodePacket (OscMessage ("/first")));
    ASSERT_TRUE (waitUntil ([&] { return handler.received.load() == 1; }));

    const auto before = wakeUpsOfThreadNamed ("idle-receive");
    // A result of -1 means that no such thread was found. Without this check, -1 before and -1
    // after would compare equal and the test would pass without measuring anything.
    ASSERT_GE (before, 0);
    juce::Thread::sleep (400); // four of the old tenth-of-a-second looks
    // A thread adds to this count when it gives up the processor to wait. One that stays asleep
    // adds nothing, while one that woke to look around would add at least one for each look.
    EXPECT_EQ (wakeUpsOfThreadNamed ("idle-receive"), before);

    peer.sendRaw (thread.getPort(), encodePacket (OscMessage ("/second")));
    EXPECT_TRUE (waitUntil ([&] { return handler.received.load() == 2; }));

    const auto started = std::chrono::steady_clock::now();
    // The thread is asleep in the socket again, so disconnect() has to wake it; waiting for the
    // next datagram would never end.
    thread.disconnect();
    EXPECT_FALSE (thread.isConnected());
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));
}

//==============================================================================
namespace
{
/** The next datagram at a bound socket, empty when none came within the bound. */
std::string nextDatagram (UdpSocket& socket, int timeoutMs = 5000)
{
    // Longer datagrams would be cut to this size. The batch test compares the full length of one
    // with maxDatagramBytes + 1 bytes, so that must not exceed the buffer.
    char buffer[1024] = {};
    if (socket.waitUntilReadable (timeoutMs) != UdpSocket::WaitResult::readable)
        return {};
    const long size = socket.read (buffer, sizeof buffer);
    return std::string (buffer, (size_t) std::max (0L, size));
}
} // namespace

TEST (DatagramBatch, DatagramsWaitForTheEndOfTheStepAndLeaveInOrder)
{
    UdpSocket catcher, sender, otherSender;
    ASSERT_TRUE (catcher.bindToPort (0));
    const auto target = UdpSocket::makeTarget ("127.0.0.1", catcher.getBoundPort());
    ASSERT_TRUE (target);

    EXPECT_EQ (DatagramBatch::current(), nullptr);
    {
        DatagramBatch batch;
        // Makes the batch the current one for this thread until the scope ends. It is declared
        // after the batch and so destroyed before it, while there is still a batch to flush.
        const DatagramBatch::Installed installed (batch);
        ASSERT_EQ (DatagramBatch::current(), &batch);

        std::string text = "one";
        batch.add (sender, *target, text.data(), text.size());
        // Overwrites the bytes just handed over. Had the batch kept the pointer instead of a copy,
        // "one" would not arrive as sent.
        text = "two"; // copied when added
        batch.add (sender, *target, text.data(), text.size());
        EXPECT_EQ (batch.getNumWaiting(), 2);
        // Nothing may leave before flush(), so running into this short timeout is the expected
        // outcome.
        EXPECT_EQ (catcher.waitUntilReadable (100), UdpSocket::WaitResult::timedOut);

        batch.flush();
        EXPECT_EQ (nextDatagram (catcher), "one");
        EXPECT_EQ (nextDatagram (catcher), "two");

        // Another socket, or a datagram too long to copy, first sends what waits.
        batch.add (sender, *target, "three", 5);
        // The change of socket sends "three" and leaves "four" waiting, which keeps the order of
        // the calls across sockets.
        batch.add (otherSender, *target, "four", 4);
        EXPECT_EQ (nextDatagram (catcher), "three");
        const std::string longOne (DatagramBatch::maxDatagramBytes + 1, 'x');
        // One byte over the limit: "four" goes out first, then this datagram directly, so that
        // nothing is left waiting.
        batch.add (otherSender, *target, longOne.data(), longOne.size());
        EXPECT_EQ (nextDatagram (catcher), "four");
        EXPECT_EQ (nextDatagram (catcher).size(), longOne.size());
        EXPECT_EQ (batch.getNumWaiting(), 0);

        // A full batch goes out by itself.
        for (int i = 0; i < DatagramBatch::capacity; ++i)
            batch.add (sender, *target, "f", 1);
        // The add that fills the last place triggers the sending, so the count is back at 0 and
        // not at the capacity.
        EXPECT_EQ (batch.getNumWaiting(), 0);
        for (int i = 0; i < DatagramBatch::capacity; ++i)
            ASSERT_EQ (nextDatagram (catcher), "f") << i;

        batch.add (sender, *target, "last", 4);
    } // ending the installation sends what is left

    EXPECT_EQ (nextDatagram (catcher), "last");
    EXPECT_EQ (DatagramBatch::current(), nullptr);

    // Another thread has no batch of its own.
    DatagramBatch batch;
    const DatagramBatch::Installed installed (batch);
    // Starts out non-null, so the check below passes only if the other thread really stored a null
    // pointer.
    const DatagramBatch* seenElsewhere = &batch;
    std::thread ([&] { seenElsewhere = DatagramBatch::current(); }).join();
    EXPECT_EQ (seenElsewhere, nullptr);
}
