#pragma once

#include "devices/OscMessage.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

/** Receives the x-OSC board's OSC datagrams on one UDP port, on its own
    "XoscReceiver" thread, knowing who sent each one: a datagram from any
    address but the accepted sender is dropped before it is parsed.

    Binds to 127.0.0.1 only when ZARVIN_LOOPBACK_ONLY=1. Messages only:
    bundles are ignored, as the board sends none.

    Threads: connect, disconnect and setAcceptedSender from any thread but
    the receiver's own; the callback runs on the "XoscReceiver" thread. */
class XoscReceiver : private juce::Thread
{
public:
    class Callback
    {
    public:
        virtual ~Callback() = default;
        virtual void datagramMessageReceived (const OscMessage& message, const juce::String& senderAddress) = 0;
    };

    explicit XoscReceiver (Callback& callback);
    ~XoscReceiver() override;

    /** Binds the port and starts the thread; false when the port cannot be bound. */
    bool connect (int port);
    void disconnect();
    bool isConnected() const { return isThreadRunning(); }
    int getPort() const noexcept { return boundPort.load(); }

    /** The only sender whose datagrams are read; empty accepts every sender. */
    void setAcceptedSender (const juce::String& address);

    static constexpr int maxDatagramSize = 65535;

private:
    void run() override;

    Callback& callback;
    std::unique_ptr<juce::DatagramSocket> socket;
    std::atomic<int> boundPort{-1};
    juce::SpinLock senderLock;
    juce::String acceptedSender;

    // Receiving thread only; reused for every datagram.
    std::vector<char> buffer;
    OscMessage message;
    juce::String sender;

    JUCE_DECLARE_NON_COPYABLE (XoscReceiver)
};
