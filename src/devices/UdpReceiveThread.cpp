#include "devices/UdpReceiveThread.h"

namespace
{
// How long a stop may take before JUCE gives up on the thread.
constexpr int stopTimeoutMs = 10000;
} // namespace

UdpReceiveThread::UdpReceiveThread (const juce::String& threadName, Handler& handlerToUse)
    : juce::Thread (threadName)
    , handler (handlerToUse)
    , buffer (new char[maxDatagramSize])
{
}

UdpReceiveThread::~UdpReceiveThread()
{
    disconnect();
    stopThread (stopTimeoutMs); // also when the thread ended itself after a socket error
    socket.reset();
}

bool UdpReceiveThread::connect (int newPort)
{
    disconnect();
    stopThread (stopTimeoutMs); // a thread that ended on its own has still to be joined

    socket = std::make_unique<zarvin::platform::UdpSocket>();
    if (!socket->bindToPort (newPort & 0xffff))
        return false;

    // A device may send thousands of values a second: a larger queue carries
    // a burst over a moment in which this thread does not run. Without it,
    // the system's default queue still works.
    socket->setReceiveBufferSize (zarvin::platform::UdpSocket::deviceReceiveBufferBytes);

    port = socket->getBoundPort();
    return startThread (juce::Thread::Priority::normal);
}

void UdpReceiveThread::disconnect()
{
    if (!isThreadRunning())
        return;

    signalThreadShouldExit();
    if (socket != nullptr)
        socket->shutdown(); // ends a pending wait at once
    stopThread (stopTimeoutMs);
    socket.reset();
}

void UdpReceiveThread::run()
{
    // Sleeps in the socket until a datagram comes: no wake-ups while nothing
    // does, and one system call for each that does. disconnect() shuts the
    // socket down, which ends the sleep.
    while (!threadShouldExit())
    {
        if (socket == nullptr || !socket->isBound())
            return;

        uint32_t senderAddress = 0;
        const long size = socket->receive (buffer.get(), maxDatagramSize, &senderAddress);
        if (size < 0)
            return;
        if (size > 0)
            handler.datagramReceived (buffer.get(), size_t (size), senderAddress);
    }
}
