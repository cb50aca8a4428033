/*
 * Sends and receives IPv4 datagrams through one descriptor that stays open from constructor to
 * destructor. Text addresses pass through parseIPv4 and routeTarget to become a Target in host
 * byte order, which the write calls then send to without checking the route again. Incoming data
 * is taken either by polling and then reading, or by the sleeping receive. An atomic flag set by
 * shutdown makes waits and reads stop, while sending looks only at the descriptor.
 */
#include "platform/UdpSocket.h"

#include "platform/RuntimeEnvironment.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zarvin::platform
{

namespace
{
constexpr uint32_t loopbackAddress = 0x7f000001; // 127.0.0.1

bool isLoopback (uint32_t address)
{
    return (address >> 24) == 127;
}

// The limited broadcast and the directed broadcast of any /24 (or wider)
// network, as discovery sends them.
bool isBroadcast (uint32_t address)
{
    return (address & 0xff) == 0xff;
}
} // namespace

UdpSocket::UdpSocket (bool enableBroadcast)
{
    handle = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle >= 0 && enableBroadcast)
    {
        const int on = 1;
        ::setsockopt (handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    }
}

// Closing does not wait for anyone, so a thread still in receive or a poll must have returned
// before the object goes.
UdpSocket::~UdpSocket()
{
    if (handle >= 0)
        ::close (handle);
}

bool UdpSocket::bindToPort (int port)
{
    if (handle < 0 || port < 0 || port > 65535 || boundPort.load() >= 0)
        return false;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons (uint16_t (port));
    address.sin_addr.s_addr = htonl (isLoopbackOnly() ? loopbackAddress : INADDR_ANY);

    if (::bind (handle, reinterpret_cast<const sockaddr*> (&address), sizeof address) != 0)
        return false;

    // With port 0 the kernel picks the port, so the real number has to be read back before
    // boundPort is published.
    socklen_t length = sizeof address;
    if (::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        return false;

    boundPort = ntohs (address.sin_port);
    return true;
}

bool UdpSocket::setReceiveBufferSize (int bytes)
{
    return setReceiveBufferSize (handle, bytes);
}

int UdpSocket::getReceiveBufferSize() const
{
    return getReceiveBufferSize (handle);
}

bool UdpSocket::setReceiveBufferSize (int socketHandle, int bytes)
{
    return socketHandle >= 0 && bytes > 0 &&
           ::setsockopt (socketHandle, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

int UdpSocket::getReceiveBufferSize (int socketHandle)
{
    int bytes = 0;
    socklen_t length = sizeof bytes;

    if (socketHandle < 0 || ::getsockopt (socketHandle, SOL_SOCKET, SO_RCVBUF, &bytes, &length) != 0)
        return -1;

    // On Linux this is twice the size set: an uncapped request of 2 << 20 (2097152) reads back as
    // 4194304.
    return bytes;
}

UdpSocket::WaitResult UdpSocket::waitUntilReadable (int timeoutMs)
{
    if (!isValid())
        return WaitResult::failed;

    pollfd descriptor{handle, POLLIN, 0};
    const int result = ::poll (&descriptor, 1, timeoutMs);

    // Looked at before the poll result, because shutting down also wakes poll and would otherwise
    // pass for arriving data.
    if (isShutDown())
        return WaitResult::failed;
    // A signal counts as a timeout, so timedOut can come back before timeoutMs has passed.
    if (result < 0)
        return errno == EINTR ? WaitResult::timedOut : WaitResult::failed;
    if (result == 0)
        return WaitResult::timedOut;
    if ((descriptor.revents & (POLLERR | POLLNVAL)) != 0)
        return WaitResult::failed;
    return WaitResult::readable;
}

long UdpSocket::read (void* buffer, size_t maxBytes, uint32_t* senderAddress)
{
    if (!isValid() || buffer == nullptr)
        return -1;

    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    // MSG_DONTWAIT affects this call alone; the socket itself stays blocking, which receive relies
    // on. An empty datagram also gives 0.
    const ssize_t result =
        ::recvfrom (handle, buffer, maxBytes, MSG_DONTWAIT, reinterpret_cast<sockaddr*> (&sender), &senderLength);
    if (result < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    if (senderAddress != nullptr)
        *senderAddress = sender.sin_family == AF_INET ? ntohl (sender.sin_addr.s_addr) : 0;
    return long (result);
}

long UdpSocket::receive (void* buffer, size_t maxBytes, uint32_t* senderAddress)
{
    if (!isValid() || buffer == nullptr)
        return -1;

    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    // Blocks in the kernel; shutdown() ends the wait (the call then gives 0).
    const ssize_t result =
        ::recvfrom (handle, buffer, maxBytes, 0, reinterpret_cast<sockaddr*> (&sender), &senderLength);
    if (result < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    // The wake-up from shutdown carries no sender, so senderAddress is left untouched here; a
    // datagram that arrived just before is dropped as well.
    if (isShutDown())
        return 0;
    if (senderAddress != nullptr)
        *senderAddress = sender.sin_family == AF_INET ? ntohl (sender.sin_addr.s_addr) : 0;
    return long (result);
}

std::optional<UdpSocket::Target> UdpSocket::makeTarget (const std::string& host, int port)
{
    if (port <= 0 || port > 65535)
        return std::nullopt;

    const auto parsed = parseIPv4 (host);
    if (!parsed)
        return std::nullopt;

    const auto routed = routeTarget (*parsed, isLoopbackOnly());
    if (!routed)
        return std::nullopt;

    return Target{*routed, uint16_t (port)};
}

long UdpSocket::write (const std::string& host, int port, const void* data, size_t size)
{
    const auto target = makeTarget (host, port);
    return target ? write (*target, data, size) : -1;
}

namespace
{
sockaddr_in toAddress (const UdpSocket::Target& target)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons (target.port);
    address.sin_addr.s_addr = htonl (target.address);
    return address;
}
} // namespace

long UdpSocket::write (const Target& target, const void* data, size_t size)
{
    // A null pointer is accepted with size 0, which sends an empty datagram and returns 0.
    if (handle < 0 || target.port == 0 || (data == nullptr && size > 0))
        return -1;

    const auto address = toAddress (target);
    const ssize_t result =
        ::sendto (handle, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*> (&address), sizeof address);
    return result < 0 ? -1 : long (result);
}

int UdpSocket::writeMany (const Datagram* datagrams, int count)
{
    if (handle < 0 || datagrams == nullptr || count <= 0)
        return 0;

    // Fixed stack arrays bound each call: 150 datagrams go as 64, 64 and 22 if the kernel takes
    // each batch whole.
    constexpr int chunk = 64;
    sockaddr_in addresses[chunk];
    iovec vectors[chunk];
    mmsghdr headers[chunk];
    int sent = 0;

    for (int first = 0; first < count;)
    {
        int n = 0;

        for (; n < chunk && first + n < count; ++n)
        {
            const auto& datagram = datagrams[first + n];
            addresses[n] = toAddress (datagram.target);
            vectors[n].iov_base = const_cast<void*> (datagram.data);
            vectors[n].iov_len = datagram.size;
            // The arrays are reused and start uninitialised, so control data and flags must be
            // cleared before the fields below are set.
            headers[n] = {};
            headers[n].msg_hdr.msg_name = &addresses[n];
            headers[n].msg_hdr.msg_namelen = sizeof addresses[n];
            headers[n].msg_hdr.msg_iov = &vectors[n];
            headers[n].msg_hdr.msg_iovlen = 1;
        }

        const int result = ::sendmmsg (handle, headers, (unsigned int) n, MSG_NOSIGNAL);

        if (result > 0)
        {
            sent += result;
            // The kernel may stop part-way, as at 10 of 64; the next batch then starts at the
            // 11th, so a datagram that fails ends up first and reports its error.
            first += result;
        }
        else
        {
            // The first of them failed (a port of 0, a network the system cannot
            // reach): it is skipped, so that it cannot hold back those after it.
            if (errno == EINTR)
                continue;
            ++first;
        }
    }

    return sent;
}

void UdpSocket::shutdown()
{
    // The flag goes first, so a thread woken by the call below already sees it. The descriptor
    // stays open, so its number cannot be reused under a waiting thread.
    shutDown = true;
    if (handle >= 0)
        ::shutdown (handle, SHUT_RDWR); // wakes a pending poll, even on an unconnected socket
}

std::optional<uint32_t> UdpSocket::routeTarget (uint32_t address, bool loopbackOnly)
{
    if (!loopbackOnly || isLoopback (address))
        return address;
    if (isBroadcast (address))
        return loopbackAddress;
    return std::nullopt;
}

std::optional<uint32_t> UdpSocket::parseIPv4 (const std::string& text)
{
    in_addr parsed{};
    // Takes four decimal parts only; a name such as localhost gives nullopt.
    if (::inet_pton (AF_INET, text.c_str(), &parsed) != 1)
        return std::nullopt;
    return ntohl (parsed.s_addr);
}

} // namespace zarvin::platform
