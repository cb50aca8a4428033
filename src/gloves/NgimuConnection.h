#pragma once

#include "devices/OscConnection.h"
#include "devices/OscMessage.h"
#include "devices/SerialPort.h"
#include "gloves/NgimuBoardNetwork.h"
#include "gloves/NgimuConnectionSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace NgimuHelpers
{

/** One link to one NGIMU board over one OSC transport (UDP socket or SLIP serial port).

    Passes every message the board sends to its listeners, and lets a caller send a
    request and block until the board answers it (200 ms per try). The board answers a
    query with a message of the same address, and confirms a setting by echoing it, so
    the next message with the request's address is taken as the answer.

    Threads: received messages and the request bookkeeping run on the transport's
    thread; requests may be made from any thread but that one (they block); the
    commands (send) from any thread. Lock order on the receive path: the transport's
    lock, then this connection's listener lock, then the listeners' own locks. */
class Connection : public OscConnection::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** 0 closed or failed to open, 1 open over UDP, 2 open over a serial port. */
        virtual void connectionStateChanged (int state, const juce::String& message) = 0;
        /** Every message received from the board, on the transport's thread. */
        virtual void oscMessageReceived (const OscMessage& message) = 0;
    };

    /** One outstanding request, shared between the requesting thread and the
        receiving thread's waiting list. The answer is handed over through a promise,
        so the signal may be given and taken on different threads. */
    class AcknowledgedMessage
    {
    public:
        AcknowledgedMessage (const OscContent& request, bool expectsReply, int waitMs = waitMilliseconds);

        /** When the received address is exactly the request's, delivers the answer
            and returns true. Called on the receiving thread, at most once with true. */
        bool matches (const OscMessage& received);

        /** Waits up to its wait (200 ms); the answer, or an empty message when none came. */
        OscMessage waitForReply();

        /** Waits up to its wait (200 ms); whether an answer came. */
        bool waitForAcknowledgement();

        bool isTimedOut() const noexcept { return timedOut.load(); }
        bool expectsAReply() const noexcept { return expectsReply; }
        const OscMessage& getRequest() const noexcept { return request; }

        static constexpr int waitMilliseconds = 200;

    private:
        bool waitForAnswer();

        OscMessage request;
        std::atomic<bool> timedOut{false};
        const bool expectsReply;
        const int waitMs;
        std::promise<OscMessage> reply;
        std::future<OscMessage> answer;
    };

    /** Makes the transport (a socket for UDP settings, a serial port otherwise; the
        lister says which serial ports exist) without opening it. */
    explicit Connection (const ConnectionSettings& settings,
                         SerialPort::PortLister listSerialPorts = SerialPort::listPorts);
    /** The same, with the serial ports and the wait for answers of a board network. */
    Connection (const ConnectionSettings& settings, const BoardNetwork& network);
    ~Connection() override;

    /** Opens the transport with the stored settings. */
    bool open();
    void close();

    /** Sends without waiting; from any thread. Always true. */
    bool send (const OscContent& content);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Sends the request up to retries + 1 times and returns the first answer, or an
        empty message (no address, no arguments) when none came. Blocks for up to
        (retries + 1) x 200 ms; never call it on this connection's receiving thread.
        On a worker thread asked to stop (BackgroundWork), no further try is made. */
    OscMessage sendAndWaitForReply (const OscContent& request, int retries);

    /** As sendAndWaitForReply, but only says whether an answer came. */
    bool sendAndWaitForAcknowledgement (const OscContent& request, int retries);

    const ConnectionSettings& getSettings() const noexcept { return settings; }

    /** Changes where this computer listens; only while the transport is closed. */
    void setReceivePort (int port) noexcept { settings.receivePort = port; }

    /** How long each try waits for its answer (200 ms); before requests are made. */
    void setReplyWait (int milliseconds) noexcept { replyWaitMs = milliseconds; }

    /** Requests made and not yet seen by the receiving thread; any thread. */
    int getNumQueuedRequests() const noexcept { return requestFifo.getNumReady(); }

    OscConnection& getTransport() noexcept { return *transport; }

    static constexpr int requestQueueSize = 1024;

    // OscConnection::Listener. Over UDP only datagrams from the board's own address
    // count: any other host could otherwise answer requests or feed the glove.
    void connectionStateChanged (int state, const juce::String& message) override;
    void oscMessageReceived (const OscMessage& message) override;
    void oscMessageReceivedFrom (const OscMessage& message, const juce::IPAddress& sender) override;

private:
    using Request = std::shared_ptr<AcknowledgedMessage>;

    bool sendAndWait (const OscContent& request, int retries, bool expectsReply, OscMessage* answer);
    void queueRequest (Request request);
    void moveQueuedRequestsToWaitingList();
    void answerOldestWaitingRequest (const OscMessage& message);
    void messageFromBoard (const OscMessage& message);

    ConnectionSettings settings;
    std::shared_ptr<OscConnection> transport;
    int replyWaitMs = AcknowledgedMessage::waitMilliseconds;

    std::mutex listenerLock;
    juce::Array<Listener*> listeners;

    // Written by the requesting thread, read by the receiving thread.
    std::mutex requestWriteLock;
    juce::AbstractFifo requestFifo{requestQueueSize};
    std::vector<Request> requestQueue;

    // Touched only by the receiving thread (and the destructor, once it is detached).
    std::vector<Request> waitingRequests;

    JUCE_DECLARE_NON_COPYABLE (Connection)
};

} // namespace NgimuHelpers
