#pragma once

#include "platform/UdpSocket.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

/** One bound UDP port read by a thread of its own, which hands every datagram
    to a handler. The OSC receiver and the generic OSC device share it.

    Threads: connect and disconnect from any thread but the receiving one; the
    handler is called on the receiving thread only, with the datagram in a
    buffer that is reused for the next one. */
class UdpReceiveThread : private juce::Thread
{
public:
    class Handler
    {
    public:
        virtual ~Handler() = default;
        /** The datagram (never empty) and its sender's IPv4 address in host byte order. */
        virtual void datagramReceived (const char* data, size_t size, uint32_t senderAddress) = 0;
    };

    /** Largest datagram read; longer ones are cut to it. */
    static constexpr size_t maxDatagramSize = 65535;

    UdpReceiveThread (const juce::String& threadName, Handler& handler);
    ~UdpReceiveThread() override;

    /** Disconnects, binds a new socket to the port (0: any free port) and
        starts the thread; false when the port cannot be bound. */
    bool connect (int port);
    void disconnect();

    /** The bound port (after a successful connect). */
    int getPort() const noexcept { return port.load(); }
    bool isConnected() const { return isThreadRunning(); }

private:
    void run() override;

    Handler& handler;
    std::atomic<int> port{0};
    std::unique_ptr<zarvin::platform::UdpSocket> socket;
    // The receiving thread's alone. Left uninitialised: the system backs only
    // the pages a datagram has reached, mostly the first.
    std::unique_ptr<char[]> buffer;

    JUCE_DECLARE_NON_COPYABLE (UdpReceiveThread)
};
