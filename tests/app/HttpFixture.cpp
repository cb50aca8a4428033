/*
 * Runs a scripted HTTP server on its own thread for the lifetime of the object. The constructor
 * binds a loopback socket and starts serve(), which accepts one connection at a time and passes it
 * to handle(). That reads a request, records it, and sends whichever reply is set at that moment.
 * The test's thread and the server thread share the request list and the reply under one mutex,
 * while the stop flag and connection count are atomics.
 */
#include "HttpFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace zarvin::test
{
namespace
{
/** Waits up to timeoutMs for the socket to be readable. */
bool waitReadable (int socket, int timeoutMs)
{
    pollfd fd{socket, POLLIN, 0};
    // A hang-up or socket error also counts as readable, and the recv that follows then reports
    // it. A timeout (0) or a failed poll (-1) gives false.
    return ::poll (&fd, 1, timeoutMs) > 0;
}

void sendAll (int socket, const std::string& bytes)
{
    size_t sent = 0;

    while (sent < bytes.size())
    {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // client that has gone into an error return; otherwise SIGPIPE could end the test process.
        const auto n = ::send (socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

        if (n <= 0)
            return;

        sent += (size_t) n;
    }
}
} // namespace

juce::String HttpFixture::Request::header (const juce::String& name) const
{
    for (const auto& line : headers)
        if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name))
            return line.fromFirstOccurrenceOf (":", false, false).trim();

    return {};
}

HttpFixture::Response HttpFixture::Response::withStatus (int status, juce::String reason, std::string body)
{
    Response r;
    r.status = status;
    r.reason = std::move (reason);
    r.body = std::move (body);
    return r;
}

HttpFixture::Response HttpFixture::Response::rawBytes (std::string bytes)
{
    Response r;
    r.kind = Kind::raw;
    r.body = std::move (bytes);
    return r;
}

HttpFixture::Response HttpFixture::Response::closed()
{
    Response r;
    r.kind = Kind::closeAtOnce;
    return r;
}

HttpFixture::HttpFixture()
{
    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;

    if (listener >= 0 && ::bind (listener, (sockaddr*) &address, sizeof (address)) == 0 && ::listen (listener, 16) == 0)
    {
        socklen_t length = sizeof (address);
        ::getsockname (listener, (sockaddr*) &address, &length);
        port = ntohs (address.sin_port);
    }

    // Started last, because serve() reads the listener without a lock.
    thread = std::thread ([this] { serve(); });
}

HttpFixture::~HttpFixture()
{
    // The flag must be set before the join, or serve() would never return. The listener is closed
    // only afterwards, as the thread still polls it.
    stopping = true;
    thread.join();

    if (listener >= 0)
        ::close (listener);
}

void HttpFixture::respondWith (Response newResponse)
{
    const std::lock_guard<std::mutex> guard (lock);
    response = std::move (newResponse);
}

juce::String HttpFixture::getAddress() const
{
    return "http://127.0.0.1:" + juce::String (port);
}

std::vector<HttpFixture::Request> HttpFixture::getRequests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return requests;
}

bool HttpFixture::waitForRequests (int count, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (std::chrono::steady_clock::now() < deadline)
    {
        if ((int) getRequests().size() >= count)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    // A last look catches a request that arrived during the final sleep, and gives a timeout of 0
    // one check.
    return (int) getRequests().size() >= count;
}

void HttpFixture::serve()
{
    while (!stopping)
    {
        // The short wait bounds how long an idle server takes to notice the stop flag.
        if (listener < 0 || !waitReadable (listener, 50))
            continue;

        const auto connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

        if (connection < 0)
            continue;

        ++connections;
        handle (connection);
        ::close (connection);
    }
}

void HttpFixture::handle (int connection)
{
    std::string received;
    size_t headerEnd = std::string::npos;
    char buffer[4096];

    while (headerEnd == std::string::npos && waitReadable (connection, 5000))
    {
        const auto n = ::recv (connection, buffer, sizeof (buffer), 0);

        if (n <= 0)
            return;

        received.append (buffer, (size_t) n);
        // Searches everything received so far, so a blank line split between two reads is still
        // found.
        headerEnd = received.find ("\r\n\r\n");
    }

    if (headerEnd == std::string::npos)
        return;

    Request request;
    auto lines = juce::StringArray::fromLines (juce::String (received.substr (0, headerEnd)));
    const auto requestLine = lines[0];
    lines.remove (0);
    request.method = requestLine.upToFirstOccurrenceOf (" ", false, false);
    // Takes what lies between the first and last space: "GET /a b HTTP/1.1" gives "/a b".
    request.target = requestLine.fromFirstOccurrenceOf (" ", false, false).upToLastOccurrenceOf (" ", false, false);
    request.protocol = requestLine.fromLastOccurrenceOf (" ", false, false);
    request.headers = lines;

    // Without the header this is 0, and the loop below reads nothing more.
    const auto contentLength = (size_t) request.header ("Content-Length").getLargeIntValue();
    // The reads above may already have taken in part of the body; the 4 skips the blank line's
    // "\r\n\r\n".
    request.body = received.substr (headerEnd + 4);

    while (request.body.size() < contentLength && waitReadable (connection, 5000))
    {
        const auto n = ::recv (connection, buffer, sizeof (buffer), 0);

        if (n <= 0)
            break;

        request.body.append (buffer, (size_t) n);
    }

    Response reply;

    {
        // Recording comes before replying, so a client holding its reply can count on its request
        // being listed. The reply is copied so that the lock is free during a slow send or a
        // silent hold.
        const std::lock_guard<std::mutex> guard (lock);
        requests.push_back (request);
        reply = response;
    }

    switch (reply.kind)
    {
        case Response::Kind::http:
        {
            juce::String head = "HTTP/1.1 " + juce::String (reply.status) + " " + reply.reason + "\r\n";

            for (const auto& header : reply.headers)
                head << header << "\r\n";

            head << "Content-Length: " << (int) reply.body.size() << "\r\nConnection: close\r\n\r\n";
            sendAll (connection, head.toStdString() + reply.body);
            break;
        }

        case Response::Kind::raw:
            sendAll (connection, reply.body);
            break;

        case Response::Kind::closeAtOnce:
            break;

        case Response::Kind::silent:
        {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (reply.holdMs);

            // Checks the stop flag every 10 ms, so the destructor need not wait out holdMs.
            while (!stopping && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));

            break;
        }
    }

    // Half-close, so the client reads the whole reply before the end.
    ::shutdown (connection, SHUT_WR);
}

} // namespace zarvin::test
