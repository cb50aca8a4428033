#pragma once

#include "devices/OscReceiver.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <optional>

/** Remote control by OSC: listens on a UDP port (8888) for "/scene",
    "/scene/next", "/scene/previous", "/arrangement", "/arrangement/next" and
    "/arrangement/previous" and makes the requested scene of the current
    arrangement, or the requested arrangement, current. Requests that queue
    up while the message thread is busy are applied as one switch, to where
    the last of them leads. Numbers count from 1;
    messages inside bundles count too. Any sender is heard, but a request can
    only switch to a scene or an arrangement that exists; everything else is
    dropped without a reply.

    When the port is taken by another program the user is told once (the Info
    panel and the log, with the port), and the control tries to bind it again
    every few seconds until it can.

    Threads: the receiver's thread only decodes messages into a bounded queue;
    construction, destruction, binding and the switching run on the message thread. */
class ZarvinOscControl : private OscReceiver::Listener, private juce::AsyncUpdater, private juce::Timer
{
public:
    static constexpr int defaultPort = 8888;
    /** Requests waiting for the message thread; more are dropped. */
    static constexpr int maxPendingRequests = 64;
    /** How often a port that could not be bound is tried again. */
    static constexpr int retryIntervalMs = 2000;

    /** Binds the port (0: one the system picks) and starts listening; a port
        that cannot be bound is told of and tried again until it can be. */
    explicit ZarvinOscControl (int port = defaultPort);
    ~ZarvinOscControl() override;

    bool isListening() const { return receiver.isConnected(); }
    /** The bound port. */
    int getPort() const noexcept { return receiver.getPort(); }
    /** The port asked for (0: any). */
    int getRequestedPort() const noexcept { return requestedPort; }

    /** Messages the receiver has decoded so far, requests or not; counted
        after a request among them is queued. Any thread. */
    uint32_t getNumMessagesHeard() const noexcept { return messagesHeard.load(); }
    /** Requests queued and not yet applied. Any thread. */
    int getNumPendingRequests() const noexcept { return pendingFifo.getNumReady(); }

    /** One recognised message: the address and, for "/scene" and
        "/arrangement", the number it names (1 or more). */
    struct Request
    {
        enum Kind
        {
            scene,
            nextScene,
            previousScene,
            arrangement,
            nextArrangement,
            previousArrangement
        };

        Kind kind = scene;
        int number = 0;
    };

    /** The request a message makes: the address compared as exact text once
        trailing '/' are removed; for "/scene" and "/arrangement" a first
        argument int32, or float32 truncated toward zero, of at least 1.
        Nothing for anything else. */
    static std::optional<Request> decode (const OscMessage& message);

    /** The 0-based index a request selects among count items of which current
        is current (an index outside them counts as none); -1 when it selects none. */
    static int selectIndex (const Request& request, int current, int count) noexcept;

private:
    void oscMessageReceived (const OscMessage& message) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    /** Binds the requested port; tells of a failure once and retries. */
    void listen();
    juce::String noticeKey() const;
    /** Makes current where the requests, one after the other, lead: each
        changed scene and the arrangement written once. Message thread. */
    static void apply (const Request* requests, int count);

    const int requestedPort;
    std::atomic<uint32_t> messagesHeard{0};

    // One slot more than it holds: a full AbstractFifo keeps one free.
    juce::AbstractFifo pendingFifo{maxPendingRequests + 1};
    std::array<Request, maxPendingRequests + 1> pending;
    OscReceiver receiver; // last: its thread stops before the queue goes

    JUCE_DECLARE_NON_COPYABLE (ZarvinOscControl)
};
