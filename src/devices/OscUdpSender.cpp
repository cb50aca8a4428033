/*
 * Both send overloads end in one encode-and-write path; the one without a target first takes a
 * copy of the stored host and port. That copy is all the mutex guards, so encoding and the socket
 * write run outside it.
 */
#include "devices/OscUdpSender.h"

#include <vector>

OscUdpSender::OscUdpSender()
    : socket (true)
{
}

bool OscUdpSender::send (const OscContent& content, const juce::String& targetHost, int targetPort)
{
    const size_t size = content.getSize();

    // Small packets (nearly all) are encoded on the stack: no allocation.
    char local[1024];
    // Declared outside the if so that its storage outlives the write: 1024 bytes still use local,
    // 1025 use this.
    std::vector<char> large;
    char* bytes = local;
    if (size > sizeof local)
    {
        large.resize (size);
        bytes = large.data();
    }
    std::fill (bytes, bytes + size, 0);
    content.encode (bytes, size);

    return socket.write (targetHost.toStdString(), targetPort, bytes, size) == long (size);
}

void OscUdpSender::setTarget (const juce::String& newHost, int newPort)
{
    const std::lock_guard<std::mutex> lock (targetLock);
    host = newHost;
    port = newPort;
}

bool OscUdpSender::send (const OscContent& content)
{
    juce::String targetHost;
    int targetPort;
    {
        const std::lock_guard<std::mutex> lock (targetLock);
        // Host and port are read under one lock, so a concurrent setTarget cannot mix an old host
        // with a new port.
        targetHost = host;
        targetPort = port;
    }
    return send (content, targetHost, targetPort);
}
