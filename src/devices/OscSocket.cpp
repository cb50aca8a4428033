/*
 * Joins a UDP sender and receiver into one connection: open sets the target, binds the port and
 * reports the state, and received messages are passed on to this connection's own listeners.
 */
#include "devices/OscSocket.h"

OscSocket::OscSocket()
{
    sender.setTarget ({}, 9000);
    receiver.addListener (this);
}

OscSocket::~OscSocket()
{
    // Unregistered before the thread is stopped, so no message reaches a half-destroyed object.
    receiver.removeListener (this);
    receiver.disconnect();
}

bool OscSocket::open (const OscConnectionSettings& settings)
{
    sender.setTarget (settings.ip.toString(), settings.sendPort);

    const bool connected = receiver.connect (settings.receivePort);
    notifyState (connected ? openOverUdp : closed,
                 connected ? juce::String()
                           : "Socket error: failed to connect to port: " + juce::String (settings.receivePort));
    return connected;
}

void OscSocket::close()
{
    receiver.disconnect();
    notifyState (closed, {});
}

void OscSocket::send (const OscContent& content)
{
    sender.send (content);
}

// OscReceiver calls the variant with the sender; this one is required by the interface.
void OscSocket::oscMessageReceived (const OscMessage& message)
{
    deliver (message);
}

void OscSocket::oscMessageReceivedFrom (const OscMessage& message, const juce::IPAddress& sender)
{
    deliverFrom (message, sender);
}
