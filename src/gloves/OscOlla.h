#pragma once

#include "devices/OscUdpSender.h"
#include "gloves/XoscReceiver.h"

#include <juce_events/juce_events.h>

#include <atomic>

/** Finds an x-OSC board on the local network: broadcasts "/ping" to the
    board's receiving port, waits up to 2000 ms for the board's "/ping"
    reply (first argument: its address text) and tells the board to send to
    this computer ("/osc/remote/ip", broadcast once per 192.168.x.x or
    169.254.x.x adapter). Broadcasts go through the program's UDP sender,
    which keeps them on 127.0.0.1 when ZARVIN_LOOPBACK_ONLY=1.

    Threads: ping, listeners and every callback on the message thread;
    handleReply from any thread (the reply is moved to the message thread).

    A reply counts only while a search waits and only when the address it
    names is the one it came from; at most one reply is on its way to the
    message thread at a time, so a flood of replies posts one message. */
class OscOlla : private XoscReceiver::Callback, private juce::Timer, private juce::MessageListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void boardFound (const juce::String& boardAddress) = 0;
        virtual void pingTimedOut() = 0;
    };

    /** Carries a reply's address text to the message thread. */
    struct OllaMessage : public juce::Message
    {
        explicit OllaMessage (const juce::String& address)
            : boardAddress (address)
        {
        }
        const juce::String boardAddress;
    };

    static constexpr int pingTimeoutMs = 2000;

    OscOlla();
    ~OscOlla() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Starts a search: listens on receivePort and broadcasts "/ping" to sendPort. */
    void ping (int sendPort, int receivePort);

    /** Ends a search without telling the listeners: stops listening on its port. */
    void cancel();

    /** A "/ping" message from a board at senderAddress; ignored unless a search
        waits for one and the message names its sender. */
    void handleReply (const OscMessage& message, const juce::String& senderAddress);

    bool isWaiting() const noexcept { return waiting.load(); }
    juce::String getBoardAddress() const { return boardAddress; }

private:
    void datagramMessageReceived (const OscMessage& message, const juce::String& senderAddress) override;
    void timerCallback() override;
    void handleMessage (const juce::Message& message) override;
    void setRemoteIp();

    template <typename Function>
    void callListeners (Function&& callback);

    XoscReceiver receiver;
    OscUdpSender sender;
    std::atomic<bool> waiting{false}, replyPending{false};
    juce::String boardAddress;
    int sendPort = 0;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (OscOlla)
};
