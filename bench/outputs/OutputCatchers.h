#pragma once

#include "outputs/WindowsMidiPort.h"
#include "platform/UdpSocket.h"
#include "platform/VirtualMidiDriver.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace zarvin::bench
{

/** A UDP socket on 127.0.0.1 (a free port) whose thread reads OSC datagrams
    of one float argument ("/bench\0\0" ",f\0\0" and the big-endian value)
    and hands each value to the callback. */
class OscFloatCatcher
{
public:
    explicit OscFloatCatcher (std::function<void (float)> onValueToUse)
        : onValue (std::move (onValueToUse))
    {
        socket.bindToPort (0, "127.0.0.1");
        // As large a queue as the program's own receivers have: a loss counted
        // here must be the program's, not this catcher's.
        zarvin::platform::UdpSocket::setReceiveBufferSize (socket.getRawSocketHandle(),
                                                           zarvin::platform::UdpSocket::deviceReceiveBufferBytes);
        thread = std::thread ([this] { run(); });
    }

    ~OscFloatCatcher()
    {
        stop = true;
        thread.join();
    }

    int getPort() const { return socket.getBoundPort(); }

private:
    void run()
    {
        char data[64];

        while (!stop)
        {
            if (socket.waitUntilReady (true, 50) != 1 || socket.read (data, sizeof (data), false) != 16)
                continue;

            uint32_t bits = 0;

            for (int b = 12; b < 16; ++b)
                bits = (bits << 8) | (uint8_t) data[b];

            float value;
            std::memcpy (&value, &bits, sizeof (value));
            onValue (value);
        }
    }

    std::function<void (float)> onValue;
    juce::DatagramSocket socket{false};
    std::atomic<bool> stop{false};
    std::thread thread;
};

/** Reads the virtual port as another program would and hands the 14-bit
    value of every pitch-bend message to the callback. */
class PitchBendCatcher
{
public:
    explicit PitchBendCatcher (std::function<void (int)> onValue)
        : peer (WindowsMidiPort::portName,
                [onValue = std::move (onValue)] (const uint8_t* data, size_t size)
                {
                    if (size == 3 && (data[0] & 0xF0) == 0xE0)
                        onValue (data[1] | (data[2] << 7));
                })
    {
    }

private:
    zarvin::platform::VirtualMidiPeer peer;
};

} // namespace zarvin::bench
