/*
 * Turns UDP datagrams into listener calls on the receiving thread. datagramReceived stores the
 * sender, picks message or bundle by the first byte and parses into a reused member; deliver then
 * calls the listeners, last registered first. Datagrams with another first byte are dropped.
 */
#include "devices/OscReceiver.h"

OscReceiver::OscReceiver()
    : thread ("OscReceiver", *this)
{
}

OscReceiver::~OscReceiver()
{
    thread.disconnect();
}

bool OscReceiver::connect (int newPort)
{
    return thread.connect (newPort);
}

void OscReceiver::disconnect()
{
    thread.disconnect();
}

void OscReceiver::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock lock (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void OscReceiver::removeListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void OscReceiver::datagramReceived (const char* data, size_t size, uint32_t senderAddress)
{
    sender = juce::IPAddress (uint8_t (senderAddress >> 24), uint8_t (senderAddress >> 16),
                              uint8_t (senderAddress >> 8), uint8_t (senderAddress));

    if (data[0] == '/')
    {
        // Whatever the parse gives: a bad datagram arrives as an empty message.
        message.clear();
        // Neither clear() nor parse() resets the time tag, and a lone message must carry 0.
        message.setTimeTag (0);
        message.parse (data, size);
        deliver (message);
    }
    else if (data[0] == '#')
    {
        bundle.parse (data, size);
        bundle.forEachMessage ([this] (const OscMessage& element) { deliver (element); });
    }
}

void OscReceiver::deliver (const OscMessage& received)
{
    const juce::ScopedLock lock (listenerLock);
    // Clamping to the current size allows removal during a callback: if the last of three removes
    // itself, i goes from 2 to min (2, 2) - 1 = 1.
    for (int i = listeners.size() - 1; i >= 0; i = std::min (i, listeners.size()) - 1)
        listeners.getUnchecked (i)->oscMessageReceivedFrom (received, sender);
}
