/*
 * Links the program to one x-OSC board. setPorts() drops the current link and starts the locator's
 * search; its answer arrives in boardFound(), which connects sender and receiver and tells the
 * listeners. Incoming messages are decoded by address in datagramMessageReceived() and handed on
 * as plain arrays. Outgoing messages pass through send(), which drops them while not connected.
 * sendLock covers the sender and listenerLock the listener list.
 */
#include "gloves/Xosc.h"

#include "platform/RuntimeEnvironment.h"
#include "platform/UdpSocket.h"

Xosc::Xosc()
    : receiver (*this)
{
    locator.addListener (this);
}

Xosc::~Xosc()
{
    locator.removeListener (this);
    disconnect();
}

void Xosc::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock lock (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void Xosc::removeListener (Listener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

template <typename Function>
void Xosc::callListeners (Function&& callback)
{
    // The lock is held throughout the calls, so removeListener() on another thread returns only
    // when no callback is running. juce::CriticalSection is re-entrant, so a listener may remove
    // itself from inside its callback.
    const juce::ScopedLock lock (listenerLock);
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            callback (*listeners.getUnchecked (i));
}

//==============================================================================
void Xosc::setPorts (int newSendPort, int newReceivePort)
{
    sendPort = newSendPort;
    receivePort = newReceivePort;
    // Frees the receive port first, because the locator listens for the reply on that same port.
    disconnect();
    locator.ping (newSendPort, newReceivePort);
}

bool Xosc::isAcceptableBoardAddress (const juce::String& address)
{
    const auto parsed = zarvin::platform::UdpSocket::parseIPv4 (address.toStdString());
    if (!parsed || *parsed == 0 || *parsed == 0xffffffffu)
        return false;

    return !zarvin::platform::isLoopbackOnly() || (*parsed >> 24) == 127;
}

bool Xosc::connectTo (const juce::String& boardHost, int newSendPort, int newReceivePort)
{
    bool ok = isAcceptableBoardAddress (boardHost);

    if (ok)
    {
        const juce::ScopedLock lock (sendLock);
        ok = sender.connect (boardHost, newSendPort);
    }

    if (ok)
    {
        // The filter is set before the port opens, so no datagram is received under an earlier
        // board's address.
        receiver.setAcceptedSender (boardHost);
        ok = receiver.connect (newReceivePort);
    }

    if (!ok)
    {
        // Undoes a half-made link, for example when the sender connected but the receive port
        // could not be opened.
        disconnect();
        return false;
    }

    connected = true;
    return true;
}

void Xosc::disconnect()
{
    connected = false;
    receiver.disconnect();

    const juce::ScopedLock lock (sendLock);
    sender.disconnect();
}

//==============================================================================
void Xosc::send (const juce::OSCMessage& message)
{
    const juce::ScopedLock lock (sendLock);
    // Tested under the lock that disconnect() takes to close the sender, so the sender cannot be
    // closed between the test and the send.
    if (connected)
        sender.send (message);
}

void Xosc::setLedColour (uint32_t argb)
{
    if (!connected)
        return;

    // The alpha byte is dropped: 0xff3366cc is sent as the three bytes 33 66 cc.
    const char rgb[3] = {(char) ((argb >> 16) & 0xff), (char) ((argb >> 8) & 0xff), (char) (argb & 0xff)};
    juce::OSCMessage message ("/outputs/rgb/" + juce::String (ledOutput));
    message.addBlob (juce::MemoryBlock (rgb, sizeof rgb));
    send (message);
}

void Xosc::pulseOutput (int output)
{
    if (!connected)
        return;

    juce::OSCMessage message ("/outputs/pulse/width/" + juce::String (output));
    message.addInt32 (pulseWidth);
    send (message);
}

//==============================================================================
void Xosc::boardFound (const juce::String& boardAddress)
{
    // Without useFoundAddress the configured host is kept, and the reply serves only as the signal
    // to connect.
    if (useFoundAddress)
        host = boardAddress;

    connectTo (host, sendPort, receivePort);

    const auto foundHost = host;
    callListeners ([this, &foundHost] (Listener& l) { l.boardAddressFound (this, foundHost); });
}

void Xosc::pingTimedOut()
{
    callListeners ([this] (Listener& l) { l.connectionAttemptFailed (this); });
}

void Xosc::datagramMessageReceived (const OscMessage& message, const juce::String& senderAddress)
{
    const auto& address = message.address;
    const auto& args = message.arguments;
    const int numArgs = (int) args.size();

    // A missing argument or one that is not a float reads as 0, so listeners get a full array even
    // from a short message.
    const auto floatAt = [&args, numArgs] (int i)
    { return i < numArgs && args[(size_t) i].getType() == 'f' ? args[(size_t) i].getFloat() : 0.0f; };

    if (address == "/inputs/analogue")
    {
        float values[maxInputs];
        for (int i = 0; i < maxInputs; ++i)
            values[i] = floatAt (i);

        callListeners ([this, &values] (Listener& l) { l.analogueInputsReceived (this, values); });
    }
    else if (address == "/imu")
    {
        float values[numImuValues];
        for (int i = 0; i < numImuValues; ++i)
            values[i] = floatAt (i);

        callListeners ([this, &values] (Listener& l) { l.imuReceived (this, values); });
    }
    else if (address == "/inputs/serial/1")
    {
        if (numArgs != 1 || args.front().getType() != 'b')
            return;

        // The pointer refers to the message's own blob, so a listener must copy the bytes if it
        // needs them after the callback.
        const auto& blob = args.front().getBlob();
        const auto* bytes = reinterpret_cast<const uint8_t*> (blob.data());
        callListeners ([this, bytes, &blob] (Listener& l) { l.serialBytesReceived (this, 1, bytes, blob.size()); });
    }
    else if (address == "/ping")
    {
        locator.handleReply (message, senderAddress);
    }
    else if (address == "/battery")
    {
        const float voltage = floatAt (0);
        callListeners ([this, voltage] (Listener& l) { l.batteryReceived (this, voltage); });
    }
    else if (address == "/inputs/digital")
    {
        bool states[maxInputs] = {};
        int numStates = 0;
        for (int i = 0; i < juce::jmin (numArgs, maxInputs); ++i)
        {
            const auto& argument = args[(size_t) i];
            states[i] = argument.isInt() && argument.getInt() != 0;
            // Counts only the unbroken run of integers from the start. For 1, 0, "x", 1 the states
            // are true, false, false, true but numStates stays 2. Arguments beyond maxInputs are
            // ignored.
            if (argument.isInt() && numStates == i)
                ++numStates;
        }

        callListeners ([this, &states, numStates] (Listener& l) { l.digitalInputsReceived (this, states, numStates); });
    }
}
