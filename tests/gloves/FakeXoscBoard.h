/*
 * Plays the board's end of an OSC exchange over UDP, so tests can inspect what was sent and feed
 * inputs back. A successful bind starts a thread that parses incoming datagrams, records them with
 * their arrival time and answers pings once a reply port is set. The test's thread meanwhile takes
 * copies of the record and sends inputs through the same socket. One mutex guards the record and
 * ping settings, a second one the writes, which can come from both threads.
 */
#pragma once

#include "devices/OscMessage.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zarvin::test
{

/** A stand-in x-OSC board on the loopback network speaking the board's wire
    format: it receives on its own address and port (the glove's send port),
    records what arrives, answers "/ping" with its address when asked to, and
    sends its inputs to the computer's receive port. */
class FakeXoscBoard : private juce::Thread
{
public:
    struct Received
    {
        OscMessage message;
        std::chrono::steady_clock::time_point time;
    };

    /** Binds address:port (port 0: any free one); check isBound(). */
    explicit FakeXoscBoard (int port, const juce::String& address = "127.0.0.1")
        : juce::Thread ("FakeXoscBoard")
        , boardAddress (address)
    {
        // The thread starts after the bind, so run() finds the socket ready and never sees bound
        // change.
        bound = socket.bindToPort (port, address);
        if (bound)
            startThread();
    }

    // The thread uses the members, so it has to end before they are destroyed. An idle run()
    // checks the exit flag about every 50 ms, far inside this limit.
    ~FakeXoscBoard() override { stopThread (4000); }

    bool isBound() const { return bound; }
    int getPort() const { return socket.getBoundPort(); }
    const juce::String& getAddress() const { return boardAddress; }

    /** Answer every "/ping" by sending "/ping <replyAddress>" to 127.0.0.1:appPort. */
    void answerPings (int appPort, const juce::String& replyAddress)
    {
        // One lock for both values keeps run() from pairing a new port with an old address.
        const std::lock_guard<std::mutex> lock (mutex);
        pingReplyPort = appPort;
        pingReplyAddress = replyAddress;
    }

    void send (const OscMessage& message, int appPort)
    {
        std::vector<char> bytes (message.getSize());
        message.encode (bytes.data(), bytes.size());
        const std::lock_guard<std::mutex> lock (sendMutex); // juce::DatagramSocket::write is not re-entrant
        socket.write ("127.0.0.1", appPort, bytes.data(), (int) bytes.size());
    }

    void sendAnalogue (const std::vector<float>& values, int appPort)
    {
        OscMessage m ("/inputs/analogue");
        for (float v : values)
            m.addFloat (v);
        send (m, appPort);
    }

    void sendDigital (const std::vector<int>& states, int appPort)
    {
        OscMessage m ("/inputs/digital");
        for (int s : states)
            m.addInt (s);
        send (m, appPort);
    }

    void sendSerial (const std::vector<uint8_t>& bytes, int appPort)
    {
        OscMessage m ("/inputs/serial/1");
        m.arguments.emplace_back();
        m.arguments.back().setBlob (reinterpret_cast<const char*> (bytes.data()), bytes.size());
        send (m, appPort);
    }

    std::vector<Received> received() const
    {
        // Returns a copy, so the caller can iterate while the thread goes on appending.
        const std::lock_guard<std::mutex> lock (mutex);
        return messages;
    }

    std::vector<Received> receivedAt (const std::string& address) const
    {
        std::vector<Received> result;
        for (auto& r : received())
            if (r.message.address == address)
                result.push_back (r);
        return result;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Only the record is emptied; the ping settings stay in force.
        messages.clear();
    }

private:
    void run() override
    {
        std::vector<char> buffer (65536);
        while (!threadShouldExit())
        {
            if (socket.waitUntilReady (true, 50) <= 0)
                continue;

            juce::String sender;
            int senderPort = 0;
            const int size = socket.read (buffer.data(), (int) buffer.size(), false, sender, senderPort);
            if (size <= 0)
                continue;

            OscMessage message;
            if (message.parse (buffer.data(), (size_t) size) != 0)
                continue;

            int replyPort = 0;
            juce::String replyAddress;
            {
                // The ping is recorded before it is answered, so a test that has seen the reply
                // will find it in received(). The settings are copied out so that the lock is free
                // again during the network write.
                const std::lock_guard<std::mutex> lock (mutex);
                messages.push_back ({message, std::chrono::steady_clock::now()});
                replyPort = pingReplyPort;
                replyAddress = pingReplyAddress;
            }

            // The port starts at 0, so until answerPings() is called pings are recorded but not
            // answered.
            if (message.address == "/ping" && replyPort > 0)
                send (OscMessage ("/ping", replyAddress.toStdString()), replyPort);
        }
    }

    juce::DatagramSocket socket{false};
    const juce::String boardAddress;
    bool bound = false;
    mutable std::mutex mutex;
    std::mutex sendMutex;
    std::vector<Received> messages;
    int pingReplyPort = 0;
    juce::String pingReplyAddress;
};

/** A UDP port that was free a moment ago on 127.0.0.1. */
inline int findFreePort()
{
    juce::DatagramSocket probe (false);
    probe.bindToPort (0, "127.0.0.1");
    return probe.getBoundPort();
}

} // namespace zarvin::test
