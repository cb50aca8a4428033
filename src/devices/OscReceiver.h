#pragma once

#include "devices/OscBundle.h"
#include "devices/OscMessage.h"
#include "platform/UdpSocket.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** Receives OSC datagrams on one bound UDP port on its own "OscReceiver"
    thread and hands every message to its listeners; bundles are flattened
    in wire order. A datagram starting with '/' that fails to parse arrives
    as an empty message; a bad bundle delivers nothing.

    Threads: connect, disconnect and the listener list from any thread but
    the receiver's own; listeners are called on the "OscReceiver" thread
    with the listener lock held (re-entrant: a listener may remove itself). */
class OscReceiver : private juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void oscMessageReceived (const OscMessage& message) = 0;
        /** The same, with the address the datagram came from. */
        virtual void oscMessageReceivedFrom (const OscMessage& message, const juce::IPAddress& sender)
        {
            oscMessageReceived (message);
        }
    };

    OscReceiver();
    ~OscReceiver() override;

    /** Disconnects, binds a new socket to the port (0: any free port) and
        starts the thread; false when the port cannot be bound. */
    bool connect (int port);
    void disconnect();

    /** The bound port (after a successful connect). */
    int getPort() const noexcept { return port.load(); }
    bool isConnected() const { return isThreadRunning(); }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Largest datagram read. */
    static constexpr size_t maxDatagramSize = 65535;

private:
    void run() override;
    void dispatch (const char* data, size_t size);
    void deliver (const OscMessage& message);

    std::atomic<int> port{0};
    std::unique_ptr<zarvin::platform::UdpSocket> socket;
    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    // Touched by the receiving thread only; reused for every datagram.
    std::vector<char> buffer;
    juce::IPAddress sender;
    OscMessage message;
    OscBundle bundle;

    JUCE_DECLARE_NON_COPYABLE (OscReceiver)
};
