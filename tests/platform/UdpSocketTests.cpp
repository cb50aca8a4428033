/*
 * Checks UdpSocket's address functions on plain values, and its sending and receiving with real
 * datagrams between sockets of one process. The sending cases bind a receiver first, read back the
 * port the system picked, then write to it on 127.0.0.1. Waits allow up to five seconds so that a
 * slow machine does not fail them; an arriving datagram ends them early. Two cases assert
 * loopback-only mode before anything else, because some of the refusals they expect depend on it.
 */
#include "platform/RuntimeEnvironment.h"
#include "platform/UdpSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using zarvin::platform::UdpSocket;

namespace
{
// The result of the parse is dereferenced unchecked, so the text must be a valid dotted IPv4
// address.
uint32_t ip (const char* text)
{
    return *UdpSocket::parseIPv4 (text);
}
} // namespace

TEST (UdpSocket, RoutingKeepsEverythingOnLoopbackWhenAsked)
{
    struct Case
    {
        const char* target;
        std::optional<uint32_t> loopbackOnly;
        std::optional<uint32_t> normal;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", ip ("127.0.0.1"), ip ("127.0.0.1")},
        {"127.4.5.6", ip ("127.4.5.6"), ip ("127.4.5.6")},
        {"255.255.255.255", ip ("127.0.0.1"), ip ("255.255.255.255")},
        {"192.168.1.255", ip ("127.0.0.1"), ip ("192.168.1.255")},
        {"10.0.255.255", ip ("127.0.0.1"), ip ("10.0.255.255")},
        {"192.168.1.77", std::nullopt, ip ("192.168.1.77")},
        {"224.0.0.1", std::nullopt, ip ("224.0.0.1")},
        {"0.0.0.0", std::nullopt, ip ("0.0.0.0")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        EXPECT_EQ (UdpSocket::routeTarget (ip (c.target), true), c.loopbackOnly);
        EXPECT_EQ (UdpSocket::routeTarget (ip (c.target), false), c.normal);
    }
}

TEST (UdpSocket, ParsesOnlyDottedIPv4Texts)
{
    EXPECT_EQ (UdpSocket::parseIPv4 ("1.2.3.4"), 0x01020304u);
    EXPECT_FALSE (UdpSocket::parseIPv4 ("localhost"));
    EXPECT_FALSE (UdpSocket::parseIPv4 ("1.2.3"));
    EXPECT_FALSE (UdpSocket::parseIPv4 (""));
}

TEST (UdpSocket, DatagramsOverLoopback)
{
    ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
    UdpSocket receiver, sender (true);
    // Port 0 lets the system choose a free port, so parallel runs do not collide; getBoundPort
    // then tells which one it was.
    ASSERT_TRUE (receiver.bindToPort (0));
    EXPECT_FALSE (receiver.bindToPort (0)); // bound once
    const int port = receiver.getBoundPort();
    ASSERT_GT (port, 0);

    char buffer[16] = {};
    EXPECT_EQ (receiver.read (buffer, sizeof buffer), 0); // nothing waiting
    EXPECT_EQ (receiver.waitUntilReadable (0), UdpSocket::WaitResult::timedOut);

    ASSERT_EQ (sender.write ("127.0.0.1", port, "datagram", 8), 8);
    ASSERT_EQ (receiver.waitUntilReadable (5000), UdpSocket::WaitResult::readable);
    EXPECT_EQ (receiver.read (buffer, 4), 4); // cut to the buffer
    EXPECT_EQ (std::string (buffer, 4), "data");

    // The one-byte result below also shows that "gram", the rest of the cut datagram, was dropped
    // and not kept for the next read.
    ASSERT_EQ (sender.write ("255.255.255.255", port, "b", 1), 1); // arrives on loopback
    ASSERT_EQ (receiver.waitUntilReadable (5000), UdpSocket::WaitResult::readable);
    EXPECT_EQ (receiver.read (buffer, sizeof buffer), 1);

    EXPECT_EQ (sender.write ("192.168.1.77", port, "x", 1), -1); // refused
    EXPECT_EQ (sender.write ("nowhere", port, "x", 1), -1);
    EXPECT_EQ (sender.write ("127.0.0.1", 0, "x", 1), -1);

    UdpSocket rival;
    EXPECT_FALSE (rival.bindToPort (port)); // in use

    receiver.shutdown();
    // The wait must report the shut-down as a failure, not as a time-out or as data.
    EXPECT_EQ (receiver.waitUntilReadable (5000), UdpSocket::WaitResult::failed);
    EXPECT_FALSE (receiver.isBound());
}

TEST (UdpSocket, ReceiveSleepsUntilADatagramOrAShutDown)
{
    UdpSocket receiver, sender;
    ASSERT_TRUE (receiver.bindToPort (0));
    const int port = receiver.getBoundPort();

    // Starts at -2, a value that neither the expected size nor the -1 of a shut-down socket can be
    // mistaken for.
    std::atomic<long> received{-2};
    std::thread reader (
        [&]
        {
            char buffer[16] = {};
            received = receiver.receive (buffer, sizeof buffer);
        });
    ASSERT_EQ (sender.write ("127.0.0.1", port, "one", 3), 3);
    reader.join();
    EXPECT_EQ (received.load(), 3);

    // A shut-down ends a sleep in progress, and every later one at once.
    std::atomic<long> afterShutDown{-2};
    std::thread sleeper (
        [&]
        {
            char buffer[16] = {};
            afterShutDown = receiver.receive (buffer, sizeof buffer);
        });
    // This may run before the sleeper has entered receive or while it sleeps there. The check
    // after the join therefore accepts 0 as well as a negative result.
    receiver.shutdown();
    sleeper.join();
    EXPECT_LE (afterShutDown.load(), 0);
    EXPECT_FALSE (receiver.isValid());
    char buffer[16] = {};
    EXPECT_EQ (receiver.receive (buffer, sizeof buffer), -1);
}

TEST (UdpSocket, TargetsAreCheckedOnceAndRefusedLikeHostTexts)
{
    ASSERT_TRUE (zarvin::platform::isLoopbackOnly());
    EXPECT_EQ (UdpSocket::makeTarget ("127.0.0.1", 9000), (UdpSocket::Target{ip ("127.0.0.1"), 9000}));
    EXPECT_EQ (UdpSocket::makeTarget ("255.255.255.255", 9000), (UdpSocket::Target{ip ("127.0.0.1"), 9000}));
    EXPECT_FALSE (UdpSocket::makeTarget ("192.168.1.77", 9000)); // outside loopback
    EXPECT_FALSE (UdpSocket::makeTarget ("", 9000));
    EXPECT_FALSE (UdpSocket::makeTarget ("localhost", 9000));
    EXPECT_FALSE (UdpSocket::makeTarget ("127.0.0.1", 0));
    // One above the largest 16-bit port; narrowed before the range check, it would wrap to 0.
    EXPECT_FALSE (UdpSocket::makeTarget ("127.0.0.1", 65536));
}

TEST (UdpSocket, ManyDatagramsGoOutInOrderAndOneThatFailsIsSkipped)
{
    UdpSocket first, second, sender;
    ASSERT_TRUE (first.bindToPort (0));
    ASSERT_TRUE (second.bindToPort (0));
    const UdpSocket::Target toFirst{ip ("127.0.0.1"), uint16_t (first.getBoundPort())};
    const UdpSocket::Target toSecond{ip ("127.0.0.1"), uint16_t (second.getBoundPort())};
    // Built directly, since makeTarget gives no target for port 0.
    const UdpSocket::Target nowhere{ip ("127.0.0.1"), 0}; // port 0: the system refuses it

    // More than one system call takes (64), so the batch is split.
    std::vector<std::string> texts;
    std::vector<UdpSocket::Datagram> datagrams;
    for (int i = 0; i < 70; ++i)
        texts.push_back ("d" + std::to_string (i));
    // The datagrams point into the strings, so texts must be complete first: a later push_back
    // could move the strings and leave these pointers dangling. Even numbers go to the first
    // socket, odd ones to the second.
    for (int i = 0; i < 70; ++i)
        datagrams.push_back ({i % 2 == 0 ? toFirst : toSecond, texts[(size_t) i].data(), texts[(size_t) i].size()});
    // Lands after d0, d1 and d2, which makes 71 entries with good ones on both sides of the
    // failing one. The count returned below is 70, the datagrams that were sent.
    datagrams.insert (datagrams.begin() + 3, UdpSocket::Datagram{nowhere, "x", 1});

    EXPECT_EQ (sender.writeMany (datagrams.data(), (int) datagrams.size()), 70);
    EXPECT_EQ (sender.writeMany (nullptr, 3), 0);

    const auto next = [] (UdpSocket& socket)
    {
        char buffer[16] = {};
        if (socket.waitUntilReadable (5000) != UdpSocket::WaitResult::readable)
            return std::string ("(nothing)");
        const long size = socket.read (buffer, sizeof buffer);
        // A failed read gives a negative size, which would become a huge length as size_t; it is
        // raised to 0 and yields an empty text.
        return std::string (buffer, (size_t) std::max (0L, size));
    };

    // Reading alternates as sending did, d0 from first, d1 from second, so a lost or swapped
    // datagram within one socket shows up as a wrong text.
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ (next (i % 2 == 0 ? first : second), texts[(size_t) i]);
}
