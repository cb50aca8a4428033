#include "devices/OscReceiver.h"

OscReceiver::OscReceiver()
    : juce::Thread ("OscReceiver")
    , buffer (maxDatagramSize)
{
}

OscReceiver::~OscReceiver()
{
    disconnect();
    stopThread (10000); // also when the thread ended itself after a socket error
    socket.reset();
}

bool OscReceiver::connect (int newPort)
{
    disconnect();
    stopThread (10000); // a thread that ended on its own has still to be joined

    socket = std::make_unique<zarvin::platform::UdpSocket>();
    if (!socket->bindToPort (newPort & 0xffff))
        return false;

    port = socket->getBoundPort();
    return startThread (juce::Thread::Priority::normal);
}

void OscReceiver::disconnect()
{
    if (!isThreadRunning())
        return;

    signalThreadShouldExit();
    if (socket != nullptr)
        socket->shutdown();
    stopThread (10000);
    socket.reset();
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

void OscReceiver::run()
{
    while (!threadShouldExit())
    {
        if (socket == nullptr || !socket->isValid())
            return;

        const auto waited = socket->waitUntilReadable (100);
        if (waited == zarvin::platform::UdpSocket::WaitResult::failed)
            return;
        if (waited == zarvin::platform::UdpSocket::WaitResult::timedOut)
            continue;

        if (!socket->isBound())
            return;

        uint32_t senderAddress = 0;
        const long size = socket->read (buffer.data(), buffer.size(), &senderAddress);
        sender = juce::IPAddress (uint8_t (senderAddress >> 24), uint8_t (senderAddress >> 16),
                                  uint8_t (senderAddress >> 8), uint8_t (senderAddress));
        if (size > 0)
            dispatch (buffer.data(), size_t (size));
    }
}

void OscReceiver::dispatch (const char* data, size_t size)
{
    if (data[0] == '/')
    {
        // Whatever the parse gives: a bad datagram arrives as an empty message.
        message.clear();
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
    for (int i = listeners.size() - 1; i >= 0; i = std::min (i, listeners.size()) - 1)
        listeners.getUnchecked (i)->oscMessageReceivedFrom (received, sender);
}
