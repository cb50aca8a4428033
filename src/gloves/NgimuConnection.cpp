/*
 * Carries OSC messages over a UDP or serial transport and pairs requests with the board's answers.
 * The asking thread queues an AcknowledgedMessage, sends the request and blocks on its future; the
 * thread that delivers messages moves queued entries to waitingRequests, fulfils the first one
 * that matches and then calls the listeners. Outside the destructor, waitingRequests is used only
 * on that delivery path, so it takes no lock. A request must not be made on the delivering thread,
 * which would then block the answer it waits for.
 */
#include "gloves/NgimuConnection.h"

#include "core/BackgroundWork.h"
#include "devices/OscSerial.h"
#include "devices/OscSocket.h"
#include "gloves/NgimuListeners.h"

#include <chrono>
#include <iostream>

namespace NgimuHelpers
{

namespace
{
// The type character has to be checked before the cast, since only content starting with '/' is a
// message. Anything else becomes an empty message, whose empty address matches no answer.
OscMessage asMessage (const OscContent& content)
{
    if (content.getTypeChar() == '/')
        return static_cast<const OscMessage&> (content);

    return {};
}

// An empty message stands for "no answer"; waitForReply returns one on a timeout.
bool isAnswer (const OscMessage& message)
{
    return !message.isEmpty();
}
} // namespace

//==============================================================================
Connection::AcknowledgedMessage::AcknowledgedMessage (const OscContent& requestToSend, bool wantsReply, int wait)
    : request (asMessage (requestToSend))
    , expectsReply (wantsReply)
    , waitMs (wait)
    , answer (reply.get_future())
{
}

// An answer is recognised by its address alone, which must equal the request's. A promise can be
// fulfilled only once, so the caller has to drop the entry after a match.
bool Connection::AcknowledgedMessage::matches (const OscMessage& received)
{
    if (request.address.empty() || received.address != request.address)
        return false;

    reply.set_value (received);
    return true;
}

bool Connection::AcknowledgedMessage::waitForAnswer()
{
    // Taking the reply with get leaves the future invalid, and the valid check turns a further
    // wait into false.
    return answer.valid() && answer.wait_for (std::chrono::milliseconds (waitMs)) == std::future_status::ready;
}

OscMessage Connection::AcknowledgedMessage::waitForReply()
{
    if (waitForAnswer())
        return answer.get();

    std::cout << "future: timeout\n";
    // Marks the entry for the delivering thread, which removes it at a later message; the asking
    // thread does not touch the waiting list.
    timedOut = true;
    return {};
}

bool Connection::AcknowledgedMessage::waitForAcknowledgement()
{
    if (waitForAnswer())
        return true;

    std::cout << "mutex: timeout\n";
    timedOut = true;
    return false;
}

//==============================================================================
Connection::Connection (const ConnectionSettings& connectionSettings, SerialPort::PortLister listSerialPorts)
    : settings (connectionSettings)
    , requestQueue (requestQueueSize)
{
    if (settings.isUdp())
        transport = std::make_shared<OscSocket>();
    else
        transport = std::make_shared<OscSerial> (std::move (listSerialPorts));

    transport->addListener (this);
}

Connection::Connection (const ConnectionSettings& connectionSettings, const BoardNetwork& network)
    : Connection (connectionSettings, network.listSerialPorts)
{
    // Set after the delegated constructor has finished, which is early enough because the value is
    // read only when a request is made.
    replyWaitMs = network.replyWaitMs;
}

Connection::~Connection()
{
    // Once removed (under the transport's lock) no callback of ours is running, so the
    // queue and the waiting list are ours alone.
    transport->removeListener (this);
    transport->close();
    requestQueue.clear();
    waitingRequests.clear();
    transport.reset();
}

bool Connection::open()
{
    return transport->open (settings);
}

void Connection::close()
{
    transport->close();
}

bool Connection::send (const OscContent& content)
{
    transport->sendContent (content);
    return true;
}

void Connection::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const std::lock_guard<std::mutex> lock (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void Connection::removeListener (Listener* listener)
{
    const std::lock_guard<std::mutex> lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

OscMessage Connection::sendAndWaitForReply (const OscContent& request, int retries)
{
    OscMessage answer;
    sendAndWait (request, retries, true, &answer);
    return answer;
}

bool Connection::sendAndWaitForAcknowledgement (const OscContent& request, int retries)
{
    return sendAndWait (request, retries, false, nullptr);
}

bool Connection::sendAndWait (const OscContent& request, int retries, bool expectsReply, OscMessage* answer)
{
    // Retries come on top of the first try: 0 gives one try, 2 up to three, and a negative number
    // counts as 0. At 200 ms each, three tries block for up to about 600 ms. A stop request is
    // noticed between tries, not during a wait.
    for (int triesLeft = juce::jmax (0, retries) + 1; triesLeft > 0 && !BackgroundWork::shouldStop(); --triesLeft)
    {
        // Each try gets a fresh entry, because a timed-out one is discarded. A late answer to the
        // first try can thus still satisfy the second, as both have the same address. Ownership is
        // shared since the waiting list may hold the entry after this loop has moved on.
        auto pending = std::make_shared<AcknowledgedMessage> (request, expectsReply, replyWaitMs);

        // Queued before it is sent, so that an answer coming back at once finds it.
        queueRequest (pending);
        transport->sendContent (request);

        if (expectsReply)
        {
            auto reply = pending->waitForReply();

            if (isAnswer (reply))
            {
                *answer = std::move (reply);
                return true;
            }
        }
        else if (pending->waitForAcknowledgement())
        {
            return true;
        }
    }

    return false;
}

void Connection::queueRequest (Request request)
{
    // The fifo allows one writer at a time, so asking threads take turns here. The write is
    // committed when scope is destroyed, after the request has been moved into its slot.
    const std::lock_guard<std::mutex> lock (requestWriteLock);
    const auto scope = requestFifo.write (1);

    // A full queue leaves the request unregistered: it times out.
    if (scope.blockSize1 > 0)
        requestQueue[(size_t) scope.startIndex1] = std::move (request);
}

void Connection::moveQueuedRequestsToWaitingList()
{
    const auto scope = requestFifo.read (requestFifo.getNumReady());

    // The ready entries may wrap round the end of the queue; forEach visits both parts in order,
    // so the oldest request stays first.
    scope.forEach ([this] (int index) { waitingRequests.push_back (std::move (requestQueue[(size_t) index])); });
}

// One message answers at most one request. If two wait for the same address, the earlier one gets
// the first answer and the other the next. Timed-out entries met on the way are dropped, while
// those behind the match stay until a later message.
void Connection::answerOldestWaitingRequest (const OscMessage& message)
{
    for (auto it = waitingRequests.begin(); it != waitingRequests.end();)
    {
        if ((*it)->isTimedOut())
        {
            it = waitingRequests.erase (it);
            continue;
        }

        if ((*it)->matches (message))
        {
            waitingRequests.erase (it);
            return;
        }

        ++it;
    }
}

void Connection::connectionStateChanged (int state, const juce::String& message)
{
    const std::lock_guard<std::mutex> lock (listenerLock);
    callLastRegisteredFirst (listeners, [&] (Listener& l) { l.connectionStateChanged (state, message); });
}

void Connection::oscMessageReceived (const OscMessage& message)
{
    // A UDP transport always tells the sender; a message without one comes from a serial port.
    if (!settings.isUdp())
        messageFromBoard (message);
}

void Connection::oscMessageReceivedFrom (const OscMessage& message, const juce::IPAddress& sender)
{
    // A UDP socket can receive from other hosts too, so only packets from the configured address
    // go on; otherwise another board's answer could complete our request.
    if (!settings.isUdp() || sender == settings.ip)
        messageFromBoard (message);
}

void Connection::messageFromBoard (const OscMessage& message)
{
    // Emptying the queue first lets a request sent just before this message be found. Requests are
    // answered ahead of the listeners, so a blocked thread need not wait for their callbacks; the
    // listeners still receive the message, even when it was an answer.
    moveQueuedRequestsToWaitingList();
    answerOldestWaitingRequest (message);

    const std::lock_guard<std::mutex> lock (listenerLock);
    callLastRegisteredFirst (listeners, [&] (Listener& l) { l.oscMessageReceived (message); });
}

} // namespace NgimuHelpers
