#include "gloves/XoscReceiver.h"

#include "platform/RuntimeEnvironment.h"
#include "platform/UdpSocket.h"

XoscReceiver::XoscReceiver (Callback& callbackToUse)
    : juce::Thread ("XoscReceiver")
    , callback (callbackToUse)
    , buffer ((size_t) maxDatagramSize)
{
}

XoscReceiver::~XoscReceiver()
{
    disconnect();
}

bool XoscReceiver::connect (int port)
{
    disconnect();

    auto newSocket = std::make_unique<juce::DatagramSocket> (false);
    const juce::String bindAddress = zarvin::platform::isLoopbackOnly() ? "127.0.0.1" : "";
    if (port < 0 || port > 65535 || !newSocket->bindToPort (port, bindAddress))
        return false;

    // The board streams its inputs fast: a larger queue carries a burst over
    // a moment in which the receive thread does not run.
    zarvin::platform::UdpSocket::setReceiveBufferSize (newSocket->getRawSocketHandle(),
                                                       zarvin::platform::UdpSocket::deviceReceiveBufferBytes);

    socket = std::move (newSocket);
    boundPort = socket->getBoundPort();
    return startThread();
}

void XoscReceiver::disconnect()
{
    // The thread wakes from its wait at least every 100 ms; the socket is
    // closed only once it has ended.
    stopThread (4000);
    socket.reset();
    boundPort = -1;
}

void XoscReceiver::setAcceptedSender (const juce::String& address)
{
    const juce::SpinLock::ScopedLockType lock (senderLock);
    acceptedSender = address;
}

void XoscReceiver::run()
{
    while (!threadShouldExit())
    {
        const int ready = socket->waitUntilReady (true, 100);
        if (ready < 0)
            return;
        if (ready == 0)
            continue;

        int senderPort = 0;
        const int size = socket->read (buffer.data(), (int) buffer.size(), false, sender, senderPort);
        if (size < 0)
            return;
        if (size == 0 || buffer[0] != '/')
            continue;

        {
            const juce::SpinLock::ScopedLockType lock (senderLock);
            if (acceptedSender.isNotEmpty() && sender != acceptedSender)
                continue;
        }

        if (message.parse (buffer.data(), (size_t) size) != 0 || !message.isValid())
            continue;

        callback.datagramMessageReceived (message, sender);
    }
}
