#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zarvin::platform
{

/** An IPv4 UDP socket: the one place the program talks to the socket API.

    Hosts are IPv4 address texts (no name lookups). With ZARVIN_LOOPBACK_ONLY=1
    a bound socket listens on 127.0.0.1 only, broadcasts are sent to 127.0.0.1
    instead, and any other target outside 127.0.0.0/8 is refused.

    Threads: one thread may wait and read while others write; shutdown() may
    be called from any thread and ends a pending wait. */
class UdpSocket
{
public:
    explicit UdpSocket (bool enableBroadcast = false);
    ~UdpSocket();

    UdpSocket (const UdpSocket&) = delete;
    UdpSocket& operator= (const UdpSocket&) = delete;

    /** Binds to a port on every local address (port 0: any free port). */
    bool bindToPort (int port);

    /** What the receiving sockets of devices ask the kernel to queue: a burst
        of thousands of small datagrams waits there while the reading thread
        is busy, instead of being dropped. */
    static constexpr int deviceReceiveBufferBytes = 2 << 20;

    /** Asks for a kernel receive queue of this many bytes; the system may cap
        it (net.core.rmem_max). Returns whether the request was taken. */
    bool setReceiveBufferSize (int bytes);

    /** The receive queue the kernel gives the socket, in bytes (its own
        bookkeeping included); -1 when it cannot be read. */
    int getReceiveBufferSize() const;

    /** The same two for a socket made elsewhere (a socket handle of the framework's). */
    static bool setReceiveBufferSize (int socketHandle, int bytes);
    static int getReceiveBufferSize (int socketHandle);

    /** The bound port, -1 when not bound. */
    int getBoundPort() const noexcept { return boundPort.load(); }
    bool isBound() const noexcept { return boundPort.load() >= 0 && !isShutDown(); }
    bool isValid() const noexcept { return handle >= 0 && !isShutDown(); }

    enum class WaitResult
    {
        readable,
        timedOut,
        failed
    };

    WaitResult waitUntilReadable (int timeoutMs);

    /** Reads one datagram without blocking: its size, 0 when none is waiting,
        -1 on an error. Longer datagrams are cut to maxBytes. When asked, tells
        the sender's IPv4 address (host byte order). */
    long read (void* buffer, size_t maxBytes, uint32_t* senderAddress = nullptr);

    /** Like read, but sleeps until a datagram arrives or shutdown() is
        called: one system call per datagram, and none while nothing comes.
        0 when interrupted or shut down (isValid() tells which), -1 on an error. */
    long receive (void* buffer, size_t maxBytes, uint32_t* senderAddress = nullptr);

    /** Sends one datagram: the bytes written, -1 when the host is not an
        IPv4 address text, the target is refused or the send fails. */
    long write (const std::string& host, int port, const void* data, size_t size);

    /** Where datagrams go, checked and routed once (see makeTarget). */
    struct Target
    {
        uint32_t address = 0; // host byte order, after routeTarget
        uint16_t port = 0;

        bool operator== (const Target& other) const noexcept { return address == other.address && port == other.port; }
    };

    /** The target of write (host, port, ...) made once, for senders that send
        to it many times: nullopt where write would refuse. */
    static std::optional<Target> makeTarget (const std::string& host, int port);

    /** Sends one datagram to a made target: the bytes written, -1 when the send fails. */
    long write (const Target& target, const void* data, size_t size);

    /** One datagram of writeMany. */
    struct Datagram
    {
        Target target;
        const void* data = nullptr;
        size_t size = 0;
    };

    /** Sends the datagrams in order, in one system call where the system has
        one for several; a datagram that cannot be sent is skipped. Returns how
        many were sent. */
    int writeMany (const Datagram* datagrams, int count);

    /** Ends pending and later waits and reads. */
    void shutdown();

    /** The address a datagram for the given target (host byte order) is really
        sent to: broadcasts go to 127.0.0.1 and other targets outside
        127.0.0.0/8 are refused (nullopt) when loopbackOnly is set. */
    static std::optional<uint32_t> routeTarget (uint32_t address, bool loopbackOnly);

    /** Parses a dotted IPv4 text into host byte order. */
    static std::optional<uint32_t> parseIPv4 (const std::string& text);

private:
    bool isShutDown() const noexcept { return shutDown.load(); }

    int handle = -1;
    std::atomic<int> boundPort{-1};
    std::atomic<bool> shutDown{false};
};

} // namespace zarvin::platform
