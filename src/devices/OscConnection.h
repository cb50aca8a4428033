#pragma once

#include "devices/OscContent.h"
#include "devices/OscMessage.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <string>

/** How to reach one OSC peer: the fields the transports read. The board
    link's own settings record extends it. */
struct OscConnectionSettings
{
    juce::IPAddress ip;         // the remote address (UDP)
    int sendPort = 0;           // the port the remote side receives on (UDP)
    int receivePort = 0;        // this computer's receiving port (UDP)
    std::string serialPortName; // as SerialPort::listPorts gives it (serial)
};

/** An OSC transport to one peer: over UDP (OscSocket) or a SLIP-framed
    serial port (OscSerial).

    Threads: open, close and send from any thread. Listeners are called on
    the transport's thread (received messages, most state changes) with the
    transport's lock held: a listener posts work elsewhere and never calls
    back into the same connection, nor adds or removes listeners, from inside
    a callback. */
class OscConnection
{
public:
    /** State values of connectionStateChanged. */
    enum State
    {
        closed = 0, // closed, or failed to open
        openOverUdp = 1,
        openOverSerial = 2
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The message is empty or a failure text. */
        virtual void connectionStateChanged (int state, const juce::String& message) = 0;
        virtual void oscMessageReceived (const OscMessage& message) = 0;
        /** The same, with the address the datagram came from (UDP only); a
            listener that must check its peer overrides this one. */
        virtual void oscMessageReceivedFrom (const OscMessage& message, const juce::IPAddress& sender)
        {
            oscMessageReceived (message);
        }
    };

    virtual ~OscConnection() = default;

    virtual bool open (const OscConnectionSettings& settings) = 0;
    virtual void close() = 0;
    virtual void send (const OscContent& content) = 0;
    virtual void sendContent (const OscContent& content) { send (content); }

    /** Null and a listener already present are ignored. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

protected:
    OscConnection() = default;

    /** Calls every listener under the listener lock, last registered first. */
    template <typename Callback>
    void callListeners (Callback&& callback)
    {
        const std::lock_guard<std::mutex> lock (listenerLock);
        for (int i = listeners.size() - 1; i >= 0; i = std::min (i, listeners.size()) - 1)
            callback (*listeners.getUnchecked (i));
    }

    void notifyState (int state, const juce::String& message)
    {
        callListeners ([&] (Listener& l) { l.connectionStateChanged (state, message); });
    }

    void deliver (const OscMessage& message)
    {
        callListeners ([&] (Listener& l) { l.oscMessageReceived (message); });
    }

    void deliverFrom (const OscMessage& message, const juce::IPAddress& sender)
    {
        callListeners ([&] (Listener& l) { l.oscMessageReceivedFrom (message, sender); });
    }

private:
    std::mutex listenerLock;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (OscConnection)
};
