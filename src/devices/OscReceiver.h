#pragma once

#include "devices/OscBundle.h"
#include "devices/OscMessage.h"
#include "devices/UdpReceiveThread.h"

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
class OscReceiver : private UdpReceiveThread::Handler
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
    int getPort() const noexcept { return thread.getPort(); }
    bool isConnected() const { return thread.isConnected(); }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Largest datagram read. */
    static constexpr size_t maxDatagramSize = UdpReceiveThread::maxDatagramSize;

private:
    void datagramReceived (const char* data, size_t size, uint32_t senderAddress) override;
    void deliver (const OscMessage& message);

    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    // Touched by the receiving thread only; reused for every datagram.
    juce::IPAddress sender;
    OscMessage message;
    OscBundle bundle;

    UdpReceiveThread thread; // last: it stops before the members it calls into go

    JUCE_DECLARE_NON_COPYABLE (OscReceiver)
};
