#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarvin::test
{

/** A small HTTP server on 127.0.0.1 (a real TCP socket on a free port) that
    records every request it receives and answers each with the scripted
    response. One connection at a time, one request per connection. */
class HttpFixture
{
public:
    struct Request
    {
        juce::String method, target, protocol;
        /** The header lines as sent, in order ("Name: value"). */
        juce::StringArray headers;
        std::string body;

        /** The value of the named header (case-insensitive name); empty when absent. */
        juce::String header (const juce::String& name) const;
    };

    struct Response
    {
        enum class Kind
        {
            /** A status line, the headers, Content-Length and the body. */
            http,
            /** The raw bytes as they are, then the connection closes. */
            raw,
            /** The connection closes without a byte. */
            closeAtOnce,
            /** Nothing is sent; the connection stays open for holdMs. */
            silent
        };

        Kind kind = Kind::http;
        int status = 200;
        juce::String reason = "OK";
        juce::StringArray headers;
        std::string body;
        int holdMs = 0;

        static Response ok (std::string body) { return withStatus (200, "OK", std::move (body)); }
        static Response withStatus (int status, juce::String reason, std::string body);
        static Response rawBytes (std::string bytes);
        static Response closed();
    };

    HttpFixture();
    ~HttpFixture();

    /** Every later connection gets this response. */
    void respondWith (Response response);

    int getPort() const noexcept { return port; }
    /** "http://127.0.0.1:<port>" */
    juce::String getAddress() const;

    std::vector<Request> getRequests() const;
    /** Connections accepted so far, with or without a request. */
    int getNumConnections() const noexcept { return connections.load(); }

    /** Waits until count requests have arrived; false after timeoutMs. */
    bool waitForRequests (int count, int timeoutMs = 10000) const;

    HttpFixture (const HttpFixture&) = delete;
    HttpFixture& operator= (const HttpFixture&) = delete;

private:
    void serve();
    void handle (int connection);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> connections{0};
    mutable std::mutex lock;
    Response response = Response::ok ("");
    std::vector<Request> requests;
    std::thread thread;
};

} // namespace zarvin::test
