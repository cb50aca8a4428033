#include "inputdevices/PhoneDiscoverer.h"

#include "core/Utf8Text.h"
#include "devices/OscSocket.h"
#include "devices/OscUdpSender.h"
#include "platform/NetworkAdapters.h"

namespace
{
std::atomic<PhoneDiscoverer*> instance{nullptr};
juce::CriticalSection instanceLock;
bool creatingInstance = false;

PhoneDiscoverer::Network& configuredNetwork()
{
    static PhoneDiscoverer::Network network;
    return network;
}

int indexOfPhone (const juce::Array<PhoneInfo>& list, const juce::String& deviceId)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.getReference (i).deviceId == deviceId)
            return i;

    return -1;
}

/** The text of argument n: a string's own bytes, the printed form of anything else. */
std::string argumentText (const OscMessage& message, size_t n)
{
    if (n >= message.arguments.size())
        return {};

    const auto& argument = message.arguments[n];
    return argument.isString() ? argument.getString() : argument.print();
}

/** The bytes of argument n when it is a string; empty otherwise. */
std::string stringArgument (const OscMessage& message, size_t n)
{
    return n < message.arguments.size() && message.arguments[n].isString() ? message.arguments[n].getString()
                                                                           : std::string();
}

/** The length of the UTF-8 sequence a lead byte starts; 0 when it starts none. */
size_t sequenceLength (unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}
} // namespace

//==============================================================================
PhoneDiscoverer* PhoneDiscoverer::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (auto* existing = instance.load())
        return existing;

    const juce::ScopedLock lock (instanceLock);

    if (creatingInstance)
        return nullptr;

    if (instance.load() == nullptr)
    {
        creatingInstance = true;
        auto* made = new PhoneDiscoverer (configuredNetwork());
        creatingInstance = false;
        instance = made;
    }

    return instance.load();
}

PhoneDiscoverer* PhoneDiscoverer::getInstanceWithoutCreating() noexcept
{
    return instance.load();
}

void PhoneDiscoverer::deleteInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD;
    const juce::ScopedLock lock (instanceLock);
    delete instance.exchange (nullptr);
}

void PhoneDiscoverer::setNetwork (Network network)
{
    configuredNetwork() = network;
}

PhoneDiscoverer::Network PhoneDiscoverer::getNetwork()
{
    return configuredNetwork();
}

//==============================================================================
PhoneDiscoverer::PhoneDiscoverer (Network networkToUse)
    : network (networkToUse)
    , socket (std::make_unique<OscSocket>())
{
    OscConnectionSettings settings;
    settings.sendPort = network.phonePort;
    settings.receivePort = network.receivePort;
    socket->open (settings); // a port in use leaves the phones unheard; discovery goes on
    socket->addListener (this);

    startTimer (timerIntervalMs);
}

PhoneDiscoverer::~PhoneDiscoverer()
{
    auto* self = this;
    instance.compare_exchange_strong (self, nullptr);

    {
        const std::lock_guard<std::mutex> lock (listenerLock);
        listeners.clear();
    }

    // Once unregistered, no message of the receive thread is being handled.
    socket->removeListener (this);
    socket->close();
    socket.reset();

    stopTimer();
    cancelPendingUpdate();
    phones.clear();
}

//==============================================================================
void PhoneDiscoverer::addListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    if (listener == nullptr)
        return;

    const std::lock_guard<std::mutex> lock (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void PhoneDiscoverer::removeListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    const std::lock_guard<std::mutex> lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

bool PhoneDiscoverer::isPhoneAvailable (const juce::String& deviceId) const
{
    return indexOfPhone (phones, deviceId) >= 0;
}

int PhoneDiscoverer::getReceivePort() const noexcept
{
    return socket != nullptr ? socket->getReceivePort() : -1;
}

juce::int64 PhoneDiscoverer::currentTimeMs()
{
    return juce::Time::currentTimeMillis();
}

//==============================================================================
void PhoneDiscoverer::timerCallback()
{
    if (removeStalePhones (currentTimeMs()) > 0)
        sendChangeMessage();

    broadcastDiscovery();
}

int PhoneDiscoverer::removeStalePhones (juce::int64 nowMs)
{
    int removed = 0;

    {
        const std::lock_guard<std::mutex> lock (phoneLock);

        for (int i = receivedPhones.size(); --i >= 0;)
        {
            if ((double) (nowMs - receivedPhones.getReference (i).lastSeenMs) * 0.001 > staleAfterMs * 0.001)
            {
                receivedPhones.remove (i);
                ++removed;
            }
        }

        phones = receivedPhones;
    }

    return removed;
}

void PhoneDiscoverer::broadcastDiscovery()
{
    for (const auto& adapter : getNonLoopbackAdapters())
    {
        const OscMessage whosThere ("/whos/there", adapter.toString().toStdString());
        const juce::IPAddress broadcast (adapter.address[0], adapter.address[1], adapter.address[2], 255);

        for (int i = 0; i < datagramsPerAdapter; ++i)
            send (whosThere, broadcast.toString(), network.phonePort);
    }
}

void PhoneDiscoverer::requestData (const juce::String& address)
{
    send (OscMessage ("/send/me/data"), address, network.phonePort);
}

void PhoneDiscoverer::send (const OscMessage& message, const juce::String& address, int port)
{
    // Every datagram leaves from a fresh socket; a failed send is retried by
    // the next discovery or feedback value.
    OscUdpSender sender;
    sender.send (message, address, port);
}

//==============================================================================
void PhoneDiscoverer::sendSetForwards (const juce::String& deviceId, float forwardYaw)
{
    OscMessage message ("/setForwards");
    message.addFloat (forwardYaw);
    sendToPhone (deviceId, message);
}

void PhoneDiscoverer::sendColour (const juce::String& deviceId, juce::Colour colour)
{
    sendToPhone (deviceId, OscMessage ("/colour", colourToHex (colour).toStdString()));
}

void PhoneDiscoverer::sendVibrate (const juce::String& deviceId, int pattern)
{
    OscMessage message ("/vibrate");
    message.addInt (pattern);
    sendToPhone (deviceId, message);
}

void PhoneDiscoverer::sendToPhone (const juce::String& deviceId, const OscMessage& message)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    for (const auto& address : addressesOf (deviceId))
        send (message, address, network.phonePort);
}

juce::StringArray PhoneDiscoverer::addressesOf (const juce::String& deviceId)
{
    const std::lock_guard<std::mutex> lock (phoneLock);
    const int index = indexOfPhone (receivedPhones, deviceId);
    return index >= 0 ? receivedPhones.getReference (index).addresses : juce::StringArray();
}

juce::String PhoneDiscoverer::colourToHex (juce::Colour colour)
{
    static constexpr const char* digits = "0123456789abcdef";
    auto value = colour.getARGB();
    char text[9];
    int start = 8;
    text[8] = 0;

    do
    {
        text[--start] = digits[value & 0xf];
        value >>= 4;
    } while (value != 0);

    return juce::String (text + start);
}

juce::String PhoneDiscoverer::cleanText (const std::string& bytes, int maxLength)
{
    static constexpr const char* replacement = "\xef\xbf\xbd";
    const auto* data = reinterpret_cast<const unsigned char*> (bytes.data());
    // Every character takes at most four bytes: what lies beyond cannot be shown.
    const size_t size = std::min (bytes.size(), (size_t) juce::jmax (0, maxLength) * 4);
    std::string cleaned;
    cleaned.reserve (size);

    for (size_t i = 0; i < size;)
    {
        const auto length = sequenceLength (data[i]);

        if (length == 0 || i + length > size || !Utf8Text::isWellFormed (data + i, length) ||
            (length == 1 && (data[i] < 0x20 || data[i] == 0x7f)))
        {
            cleaned += replacement;
            ++i;
            continue;
        }

        cleaned.append (bytes, i, length);
        i += length;
    }

    return Utf8Text::decode (cleaned).value_or (juce::String()).substring (0, maxLength);
}

//==============================================================================
void PhoneDiscoverer::oscMessageReceived (const OscMessage&)
{
    drop();
}

void PhoneDiscoverer::oscMessageReceivedFrom (const OscMessage& message, const juce::IPAddress& sender)
{
    if (message.address == "/phone/info")
    {
        phoneAnswered (message, sender);
        return;
    }

    if (message.arguments.empty() || !isAddressOfPhone (argumentText (message, 0), sender.toString()))
    {
        drop();
        return;
    }

    const std::lock_guard<std::mutex> lock (listenerLock);

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->phoneMessageReceived (message);
}

bool PhoneDiscoverer::isAddressOfPhone (const std::string& deviceId, const juce::String& address)
{
    const std::lock_guard<std::mutex> lock (phoneLock);

    for (const auto& phone : receivedPhones)
        if (phone.deviceId.toStdString() == deviceId)
            return phone.addresses.contains (address);

    return false;
}

void PhoneDiscoverer::phoneAnswered (const OscMessage& message, const juce::IPAddress& sender)
{
    if (message.arguments.size() < 3)
    {
        drop();
        return;
    }

    const auto idBytes = stringArgument (message, 0);
    const auto address = sender.toString();
    const bool idUsable = !idBytes.empty() && idBytes.size() <= (size_t) maxDeviceIdBytes;
    const auto deviceId = idUsable ? Utf8Text::decode (idBytes) : std::nullopt;

    // Whatever else a phone says, it may speak only for the address it sends from.
    if (!deviceId || stringArgument (message, 1) != address.toStdString())
    {
        drop();
        return;
    }

    const auto now = currentTimeMs();
    bool accepted = true;

    {
        const std::lock_guard<std::mutex> lock (phoneLock);
        const int index = indexOfPhone (receivedPhones, *deviceId);

        if (index >= 0)
        {
            auto& phone = receivedPhones.getReference (index);
            phone.lastSeenMs = now;

            if (!phone.addresses.contains (address))
            {
                if (phone.addresses.size() < maxAddressesPerPhone)
                    phone.addresses.add (address);
                else
                    accepted = false;
            }
        }
        else if (receivedPhones.size() < maxPhones)
        {
            PhoneInfo phone;
            phone.deviceId = *deviceId;
            phone.name = cleanText (stringArgument (message, 2), maxNameLength);
            phone.addresses.add (address);
            phone.lastSeenMs = now;
            receivedPhones.add (phone);
            phoneAdded = true;
        }
        else
        {
            accepted = false;
        }

        if (accepted)
            pendingRequests.addIfNotAlreadyThere (address);
    }

    if (!accepted)
    {
        drop();
        return;
    }

    triggerAsyncUpdate();
}

void PhoneDiscoverer::handleAsyncUpdate()
{
    juce::StringArray requests;
    bool added = false;

    {
        const std::lock_guard<std::mutex> lock (phoneLock);
        phones = receivedPhones;
        requests.swapWith (pendingRequests);
        std::swap (added, phoneAdded);
    }

    if (added)
        sendChangeMessage();

    for (const auto& address : requests)
        requestData (address);
}
