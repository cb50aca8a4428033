#pragma once

#include "inputdevices/XsensFrame.h"
#include "platform/UdpSocket.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace zarvin::test
{

/** One frame as the streamer sends it: 23 segment records with half-float
    orientation bits and float positions. Written byte by byte here, apart from
    the program's decoder, so that a fault in one does not hide in the other. */
struct SuitFrame
{
    struct Record
    {
        std::array<uint16_t, 4> orientation{0, 0, 0, 0x3c00}; // x, y, z, w
        std::array<float, 3> position{0.0f, 0.0f, 0.0f};
        int32_t trailer = -1;
    };

    std::array<Record, XsensFrame::numRecords> records{};
    std::array<uint8_t, 8> header{};
    uint8_t tailFill = 0;

    std::vector<uint8_t> encode() const
    {
        std::vector<uint8_t> bytes (XsensFrame::frameSize, tailFill);
        std::memcpy (bytes.data(), header.data(), header.size());

        for (size_t k = 0; k < records.size(); ++k)
        {
            uint8_t* p = bytes.data() + 8 + 24 * k;
            const auto& r = records[k];
            for (size_t i = 0; i < 4; ++i)
                putLittleEndian (p + 2 * i, r.orientation[i], 2);
            for (size_t i = 0; i < 3; ++i)
            {
                uint32_t bits;
                std::memcpy (&bits, &r.position[i], 4);
                putLittleEndian (p + 8 + 4 * i, bits, 4);
            }
            putLittleEndian (p + 20, uint32_t (r.trailer), 4);
        }
        return bytes;
    }

    static void putLittleEndian (uint8_t* p, uint32_t value, int numBytes)
    {
        for (int i = 0; i < numBytes; ++i)
            p[i] = uint8_t (value >> (8 * i));
    }
};

/** A stand-in streaming application on 127.0.0.1: it listens for the
    handshake on its port, records every datagram that arrives, answers each
    handshake with a reply carrying its port offset when told to, and sends
    frames or any bytes to the computer's ports. */
class FakeXsensSuit : private juce::Thread
{
public:
    /** Binds 127.0.0.1:port (0: any free one); check isBound(). */
    explicit FakeXsensSuit (int port = 0)
        : juce::Thread ("FakeXsensSuit")
    {
        bound = socket.bindToPort (port);
        if (bound)
            startThread();
    }

    ~FakeXsensSuit() override
    {
        signalThreadShouldExit();
        socket.shutdown();
        stopThread (4000);
    }

    bool isBound() const { return bound; }
    int getPort() const { return socket.getBoundPort(); }

    /** Answer every exact handshake with "reply", a filler, the offset and
        another filler, cut or padded to replySize bytes, sent to 127.0.0.1:replyPort. */
    void answerHandshakes (int replyPort, int portOffset, size_t replySize = 8)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        answerPort = replyPort;
        offset = portOffset;
        answerSize = replySize;
    }

    void stopAnswering()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        answerPort = 0;
    }

    std::vector<std::vector<uint8_t>> received() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return datagrams;
    }

    int getNumHandshakes() const { return handshakes.load(); }

    void send (const std::vector<uint8_t>& bytes, int port)
    {
        const std::lock_guard<std::mutex> lock (sendMutex);
        socket.write ("127.0.0.1", port, bytes.data(), bytes.size());
    }

    void sendFrame (const SuitFrame& frame, int port) { send (frame.encode(), port); }

    static std::vector<uint8_t> makeReply (int portOffset, size_t size)
    {
        std::vector<uint8_t> reply{'r', 'e', 'p', 'l', 'y', 0x2a, uint8_t (portOffset), 0x2a};
        reply.resize (size, 0x2a);
        return reply;
    }

private:
    void run() override
    {
        std::vector<uint8_t> buffer (65536);
        const auto expected = XsensFrame::makeHandshake();

        while (!threadShouldExit())
        {
            const auto waited = socket.waitUntilReadable (50);
            if (waited == zarvin::platform::UdpSocket::WaitResult::failed)
                return;
            if (waited == zarvin::platform::UdpSocket::WaitResult::timedOut)
                continue;

            const long size = socket.read (buffer.data(), buffer.size());
            if (size <= 0)
                continue;

            std::vector<uint8_t> datagram (buffer.begin(), buffer.begin() + size);
            const bool isHandshake =
                datagram.size() == expected.size() && std::equal (datagram.begin(), datagram.end(), expected.begin());

            int port = 0, portOffset = 0;
            size_t replySize = 0;
            {
                const std::lock_guard<std::mutex> lock (mutex);
                datagrams.push_back (std::move (datagram));
                port = answerPort;
                portOffset = offset;
                replySize = answerSize;
            }

            if (isHandshake)
            {
                ++handshakes;
                if (port > 0)
                    send (makeReply (portOffset, replySize), port);
            }
        }
    }

    zarvin::platform::UdpSocket socket;
    bool bound = false;
    mutable std::mutex mutex;
    std::mutex sendMutex;
    std::vector<std::vector<uint8_t>> datagrams;
    std::atomic<int> handshakes{0};
    int answerPort = 0;
    int offset = 0;
    size_t answerSize = 8;
};

/** A port that was free on 127.0.0.1 a moment ago, with port + offset free too. */
inline int findFreePortWithOffset (int offset)
{
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        zarvin::platform::UdpSocket first, second;
        if (!first.bindToPort (0))
            continue;
        const int port = first.getBoundPort();
        if (port + offset <= 65535 && (offset == 0 || second.bindToPort (port + offset)))
            return port;
    }
    return -1;
}

} // namespace zarvin::test
