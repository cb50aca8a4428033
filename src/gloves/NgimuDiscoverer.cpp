/*
 * Finds boards by sending "/ahoy" and collecting the answers, and can redirect a found board to
 * this computer. A scan puts a fresh transport in place and spreads its sends over delayed
 * callbacks; an answer then goes through readAnswer and claimAnswerPlace on the transport's thread
 * before boardAnswered, on the message thread, records it and calls the listeners. The serial
 * flag, the probed port and the set of senders are shared between those threads, the first as an
 * atomic and the others under locks of their own. retargetGlove stands apart: it opens a
 * connection of its own and blocks.
 */
#include "gloves/NgimuDiscoverer.h"
#include "devices/ThreadJobs.h"

#include "core/DialogService.h"
#include "core/Utf8Text.h"
#include "devices/OscSerial.h"
#include "devices/OscSocket.h"
#include "devices/OscUdpSender.h"
#include "gloves/NgimuConnection.h"
#include "gloves/NgimuListeners.h"
#include "platform/NetworkAdapters.h"

#include <juce_events/juce_events.h>

namespace NgimuHelpers
{

namespace
{
constexpr int retargetTries = 5;

juce::IPAddress broadcastAddressOf (const juce::IPAddress& adapter)
{
    // Takes a /24 network for granted: an adapter whose last byte is 20 gets the same address with
    // 255 there.
    return juce::IPAddress (adapter.address[0], adapter.address[1], adapter.address[2], 255);
}

bool hasTypeTags (const OscMessage& message, const char* tags)
{
    const auto count = std::strlen (tags);

    if (message.arguments.size() != count)
        return false;

    for (size_t i = 0; i < count; ++i)
        if (message.arguments[i].getType() != tags[i])
            return false;

    return true;
}
} // namespace

//==============================================================================
std::shared_ptr<Discoverer> Discoverer::create (BoardNetwork network)
{
    return std::make_shared<Discoverer> (PrivateTag(), std::move (network));
}

Discoverer::Discoverer (PrivateTag, BoardNetwork boardNetwork)
    : network (std::move (boardNetwork))
{
}

Discoverer::~Discoverer()
{
    stopTimer();
    // Leaves the transport before the members go, as its thread could still be handing in an
    // answer that uses them.
    replaceTransport (nullptr, false);
    listeners.clear();
    found.clear();
}

void Discoverer::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void Discoverer::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void Discoverer::replaceTransport (std::shared_ptr<OscConnection> newTransport, bool serial)
{
    // Once unregistered (under the old transport's lock) no answer of the old scan is
    // being handled, so the flag below describes the only transport that can call us.
    if (connection != nullptr)
        connection->removeListener (this);

    connection = std::move (newTransport);
    scanningSerialPorts = serial;

    if (connection != nullptr)
        connection->addListener (this);
}

int Discoverer::scanNetwork()
{
    replaceTransport (std::make_shared<OscSocket>(), false);

    ConnectionSettings listening;
    listening.type = 0;
    listening.receivePort = network.ahoyAnswerPort;

    // A failed open does not end the scan: after the notice the broadcasts still go out and the
    // caller gets the same time to wait.
    if (!connection->open (listening))
    {
        const auto message =
            "Ngimu Ahoy connection not be opened\nMake sure that port: " + juce::String (network.ahoyAnswerPort) +
            " is free";
        DialogService::showNotice ("Connection Error", message, DialogService::Icon::WarningIcon);
    }

    // List and keys are cleared together, since a key left behind would keep its board from being
    // reported again. scanSerialPorts clears neither, so its boards join those found before.
    found.clear();
    foundKeys.clear();

    {
        const std::lock_guard<std::mutex> lock (answerLock);
        answeredSenders.clear();
    }

    // Sends at 0, 150, 300, 450 and 600 ms, which leaves the last one 300 ms of the 900 ms window.
    // The callback copies the network and does not need this object.
    for (int i = 0; i < broadcastCount; ++i)
        juce::Timer::callAfterDelay (i * spacingMilliseconds, [network = network] { broadcastAhoy (network); });

    // Answers count only within the scan's window.
    startTimer (networkScanMilliseconds);

    return networkScanMilliseconds;
}

void Discoverer::broadcastAhoy (const BoardNetwork& network)
{
    for (const auto& adapter : getNonLoopbackAdapters())
    {
        OscUdpSender sender;
        sender.send (OscMessage ("/ahoy", adapter.toString().toStdString()), broadcastAddressOf (adapter).toString(),
                     network.ahoyPort);
    }
}

int Discoverer::scanSerialPorts()
{
    stopTimer();
    replaceTransport (std::make_shared<OscSerial> (network.listSerialPorts), true);

    {
        const std::lock_guard<std::mutex> lock (answerLock);
        answeredSenders.clear();
    }

    const auto ports = network.listSerialPorts();
    // Held weakly, so that once another scan replaces the transport the callbacks left over from
    // this one find nothing to probe or close.
    const std::weak_ptr<OscConnection> transport = connection;
    const std::weak_ptr<Discoverer> self = shared_from_this();
    int k = 0;

    // k numbers the probes across ports and rounds. Two candidate ports give six probes at 0 to
    // 750 ms, the closing at 900 ms and a returned time of 1050 ms.
    for (int round = 0; round < serialRounds; ++round)
    {
        for (const auto& port : ports)
        {
            if (!SerialPort::isBoardCandidate (port))
                continue;

            juce::Timer::callAfterDelay (k * spacingMilliseconds,
                                         [self, transport, port]
                                         {
                                             if (auto discoverer = self.lock())
                                                 discoverer->probe (transport, port);
                                         });
            ++k;
        }
    }

    juce::Timer::callAfterDelay (k * spacingMilliseconds,
                                 [transport]
                                 {
                                     if (auto t = transport.lock())
                                         t->close();
                                 });

    return k * spacingMilliseconds + spacingMilliseconds;
}

void Discoverer::probe (const std::weak_ptr<OscConnection>& weakTransport, const std::string& portName)
{
    auto transport = weakTransport.lock();

    if (transport == nullptr)
        return;

    // An answer does not name its port and is credited to probedPort, so the previous port is
    // closed before that changes, and the new name is stored before the first send.
    transport->close();

    const auto ports = network.listSerialPorts();

    // The scan's list may be out of date by now: a port that has gone since is skipped.
    if (std::find (ports.begin(), ports.end(), portName) == ports.end())
        return;

    {
        const std::lock_guard<std::mutex> lock (probedPortLock);
        probedPort = portName;
    }

    ConnectionSettings settings;
    settings.type = 1;
    settings.serialPortName = portName;

    if (transport->open (settings))
    {
        const OscMessage ahoy ("/ahoy");
        transport->sendContent (ahoy);
        // A board that answers both still counts once, as claimAnswerPlace takes a serial port one
        // time per scan.
        transport->sendContent (ahoy);
    }
}

std::string Discoverer::getProbedPort()
{
    const std::lock_guard<std::mutex> lock (probedPortLock);
    return probedPort;
}

void Discoverer::oscMessageReceived (const OscMessage& message)
{
    answerReceived (message, nullptr);
}

void Discoverer::oscMessageReceivedFrom (const OscMessage& message, const juce::IPAddress& sender)
{
    answerReceived (message, &sender);
}

std::optional<ConnectionSettings> Discoverer::readAnswer (const OscMessage& message, const juce::IPAddress* sender,
                                                          bool serialScan, const std::string& serialPort)
{
    if (message.address != "/ahoy")
        return std::nullopt;

    ConnectionSettings settings;

    if (hasTypeTags (message, "siis") && sender != nullptr)
    {
        const auto address = Utf8Text::decode (message.arguments[0].getString());
        const auto name = Utf8Text::decode (message.arguments[3].getString());

        if (!address || !name)
            return std::nullopt;

        settings.type = 0;
        settings.ip = juce::IPAddress (*address);

        if (settings.ip != *sender)
            return std::nullopt;

        settings.receivePort = message.arguments[1].getInt();
        settings.sendPort = message.arguments[2].getInt();
        settings.name = *name;
        return settings;
    }

    if (hasTypeTags (message, "s") && sender == nullptr && serialScan)
    {
        const auto name = Utf8Text::decode (message.arguments[0].getString());

        if (!name)
            return std::nullopt;

        settings.type = 1;
        settings.serialPortName = serialPort;
        settings.name = *name;
        return settings;
    }

    return std::nullopt;
}

void Discoverer::answerReceived (const OscMessage& message, const juce::IPAddress* sender)
{
    // Read once, so that the port lookup and readAnswer agree on the kind of scan.
    const bool serialScan = scanningSerialPorts;
    const auto answer = readAnswer (message, sender, serialScan, serialScan ? getProbedPort() : std::string());

    if (!answer)
        return;

    const auto settings = *answer;

    // Claimed after readAnswer, so that malformed messages use up no places. The prefix keeps port
    // names apart from addresses.
    if (!claimAnswerPlace (sender != nullptr ? sender->toString() : "serial:" + juce::String (settings.serialPortName)))
        return;

    ThreadJobs::postToMessageThread (
        [weak = weak_from_this(), settings]
        {
            if (auto discoverer = weak.lock())
                discoverer->boardAnswered (settings);
        });
}

bool Discoverer::claimAnswerPlace (const juce::String& sender)
{
    const std::lock_guard<std::mutex> lock (answerLock);

    if ((int) answeredSenders.size() >= maxBoardsPerScan)
        return false;

    return answeredSenders.insert (sender).second;
}

void Discoverer::timerCallback()
{
    // A JUCE timer repeats until it is stopped.
    stopTimer();

    if (connection != nullptr && !scanningSerialPorts)
        connection->close();
}

void Discoverer::boardAnswered (const ConnectionSettings& settings)
{
    // The key holds every field operator== compares.
    const auto key = settings.name + "\n" + settings.ip.toString() + "\n" + juce::String (settings.sendPort) + "\n" +
                     juce::String (settings.receivePort) + "\n" + juce::String (settings.serialPortName);

    // Catches what the claim cannot: a board already reported by an earlier scan whose keys were
    // not cleared.
    if (!foundKeys.insert (key).second)
        return;

    found.push_back (settings);
    callLastRegisteredFirst (listeners, [&] (Listener& l) { l.boardFound (settings); });
}

//==============================================================================
bool retargetGlove (ConnectionSettings& settings, const BoardNetwork& network)
{
    // With a base of 9000, a board whose address ends in 42 gets port 9042. The caller's settings
    // keep this port even when false is returned.
    settings.receivePort = network.retargetBasePort + settings.ip.address[3];

    const auto adapter = findAdapterInSameSubnet (settings.ip);

    if (adapter.isNull())
        return false;

    // Listening on the new port first, so that the board's confirmations can arrive.
    Connection connection (settings, network);
    connection.open();

    const OscMessage sendIp ("/wifi/send/ip", adapter.toString().toStdString());
    OscMessage sendPort ("/wifi/send/port");
    sendPort.addInt (settings.receivePort);

    bool confirmed = false;

    for (int attempt = 0; attempt < retargetTries && !confirmed; ++attempt)
    {
        if (attempt > 0)
            connection.send (OscMessage ("/apply"));

        // Two separate statements, so the port is sent even when the address went unconfirmed; one
        // try must confirm both. At 200 ms per answer, five tries wait 5 x 2 x 200 = 2000 ms at
        // most.
        const bool ipConfirmed = connection.sendAndWaitForAcknowledgement (sendIp, 0);
        const bool portConfirmed = connection.sendAndWaitForAcknowledgement (sendPort, 0);
        confirmed = ipConfirmed && portConfirmed;
    }

    connection.close();
    return confirmed;
}

} // namespace NgimuHelpers
