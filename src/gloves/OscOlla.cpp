/*
 * Searches for a board by broadcasting a ping and racing its reply against a timer. ping() arms
 * the search; handleReply() filters replies on whichever thread they arrive and posts the first
 * acceptable one; handleMessage() or timerCallback() then clears waiting, so one search ends in
 * one outcome. On success the board is told where to send before the listeners hear its address.
 */
#include "gloves/OscOlla.h"

#include "core/Utf8Text.h"
#include "platform/NetworkAdapters.h"
#include "platform/UdpSocket.h"

namespace
{
const juce::String broadcastAddress{"255.255.255.255"};
} // namespace

OscOlla::OscOlla()
    : receiver (*this)
{
}

OscOlla::~OscOlla()
{
    stopTimer();
    receiver.disconnect();
}

void OscOlla::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void OscOlla::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

template <typename Function>
void OscOlla::callListeners (Function&& callback)
{
    // Runs backwards and checks the index again, because a callback may remove listeners and
    // shorten the array.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            callback (*listeners.getUnchecked (i));
}

void OscOlla::ping (int newSendPort, int receivePort)
{
    // Set before the port opens, since a reply arriving while waiting is still false would be
    // ignored.
    waiting = true;
    sendPort = newSendPort;

    // Failures to listen or to send are not reported: the time-out is.
    receiver.connect (receivePort);
    sender.send (OscMessage ("/ping"), broadcastAddress, sendPort);
    startTimer (pingTimeoutMs);
}

void OscOlla::cancel()
{
    waiting = false;
    stopTimer();
    receiver.disconnect();
}

void OscOlla::datagramMessageReceived (const OscMessage& message, const juce::String& senderAddress)
{
    if (message.address == "/ping")
        handleReply (message, senderAddress);
}

void OscOlla::handleReply (const OscMessage& message, const juce::String& senderAddress)
{
    if (!waiting.load() || message.arguments.empty() || !message.arguments.front().isString())
        return;

    // The board names its own address; a reply naming another one would let any
    // host point the link at an address of its choosing.
    const auto named = Utf8Text::decode (message.arguments.front().getString());
    const auto sender = zarvin::platform::UdpSocket::parseIPv4 (senderAddress.toStdString());

    // Addresses are compared as parsed numbers, not as text. The sender must have parsed first,
    // otherwise two failed parses would compare as equal.
    if (!named || !sender || zarvin::platform::UdpSocket::parseIPv4 (named->toStdString()) != sender)
        return;

    // Only the reply that changes the flag from false to true posts a message; handleMessage()
    // clears it again.
    if (!replyPending.exchange (true))
        postMessage (new OllaMessage (*named));
}

void OscOlla::handleMessage (const juce::Message& message)
{
    // Reply and time-out are both decided here, on the message thread, so
    // whichever comes first wins and the other is ignored.
    replyPending = false;
    const auto* reply = dynamic_cast<const OllaMessage*> (&message);
    if (reply == nullptr || !waiting)
        return;

    waiting = false;
    stopTimer();
    boardAddress = reply->boardAddress;

    setRemoteIp();
    // The port is released before the listeners run, because a listener such as Xosc::boardFound()
    // opens its own receiver on the same port.
    receiver.disconnect();

    callListeners ([this] (Listener& l) { l.boardFound (boardAddress); });
}

void OscOlla::timerCallback()
{
    stopTimer();
    if (!waiting)
        return;

    waiting = false;
    receiver.disconnect();
    callListeners ([] (Listener& l) { l.pingTimedOut(); });
}

void OscOlla::setRemoteIp()
{
    juce::Array<juce::IPAddress> addresses;
    getNetworkAdapters (addresses);

    for (const auto& address : addresses)
    {
        // Only IPv4 adapters are offered to the board.
        if (address.isIPv6)
            continue;

        const auto text = address.toString();
        if (!text.contains ("192.168") && !text.contains ("169.254"))
            continue;

        sender.send (OscMessage ("/osc/remote/ip", broadcastAddress.toStdString()), broadcastAddress, sendPort);
        sender.send (OscMessage ("/osc/remote/ip", text.toStdString()), broadcastAddress, sendPort);
    }
}
