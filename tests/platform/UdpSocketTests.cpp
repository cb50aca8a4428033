#include "platform/RuntimeEnvironment.h"
#include "platform/UdpSocket.h"

#include <gtest/gtest.h>

#include <optional>

using zarvin::platform::UdpSocket;

namespace
{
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

    ASSERT_EQ (sender.write ("255.255.255.255", port, "b", 1), 1); // arrives on loopback
    ASSERT_EQ (receiver.waitUntilReadable (5000), UdpSocket::WaitResult::readable);
    EXPECT_EQ (receiver.read (buffer, sizeof buffer), 1);

    EXPECT_EQ (sender.write ("192.168.1.77", port, "x", 1), -1); // refused
    EXPECT_EQ (sender.write ("nowhere", port, "x", 1), -1);
    EXPECT_EQ (sender.write ("127.0.0.1", 0, "x", 1), -1);

    UdpSocket rival;
    EXPECT_FALSE (rival.bindToPort (port)); // in use

    receiver.shutdown();
    EXPECT_EQ (receiver.waitUntilReadable (5000), UdpSocket::WaitResult::failed);
    EXPECT_FALSE (receiver.isBound());
}
