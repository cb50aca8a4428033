#pragma once

#include "devices/OscContent.h"
#include "platform/UdpSocket.h"

#include <juce_core/juce_core.h>

#include <mutex>

/** Encodes one OSC packet and sends it as one UDP datagram to any IPv4
    host, broadcasts allowed (with ZARVIN_LOOPBACK_ONLY=1 they go to
    127.0.0.1; see zarvin::platform::UdpSocket). Never bound.

    Threads: send from any thread, also concurrently. */
class OscUdpSender
{
public:
    OscUdpSender();

    /** True when the whole packet was written. */
    bool send (const OscContent& content, const juce::String& host, int port);

    /** The target of send (content). */
    void setTarget (const juce::String& host, int port);
    bool send (const OscContent& content);

private:
    zarvin::platform::UdpSocket socket;
    std::mutex targetLock;
    juce::String host;
    int port = 0;

    JUCE_DECLARE_NON_COPYABLE (OscUdpSender)
};
