#pragma once

#include "devices/OscConnection.h"
#include "devices/OscReceiver.h"
#include "devices/OscUdpSender.h"

/** OSC over UDP: receives on a local port (its own "OscReceiver" thread)
    and sends to the remote address and port of the last open().

    Threads: open, close and send from any thread except the receiver's;
    received messages reach the listeners on the "OscReceiver" thread, state
    changes on the thread that called open or close. */
class OscSocket : public OscConnection, private OscReceiver::Listener
{
public:
    OscSocket();
    ~OscSocket() override;

    /** Binds the receive port (0: any free one) and remembers the remote
        target; state 1 on success, else state 0 with "Socket error: failed
        to connect to port: " and the port. */
    bool open (const OscConnectionSettings& settings) override;
    /** Stops reception; state 0. */
    void close() override;
    /** To the remote address and port of the last open (before any: nowhere). */
    void send (const OscContent& content) override;

    /** The bound receive port. */
    int getReceivePort() const noexcept { return receiver.getPort(); }

private:
    void oscMessageReceived (const OscMessage& message) override;
    void oscMessageReceivedFrom (const OscMessage& message, const juce::IPAddress& sender) override;

    OscUdpSender sender; // its target is the remote side
    OscReceiver receiver;
};
