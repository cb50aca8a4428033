/*
 * Asks the local networks for phones on a timer, keeps those that answer, and passes their data
 * messages to the registered listeners. An answer reaches phoneAnswered on the receive thread,
 * which updates knownPhones under phoneLock and triggers an async update; handleAsyncUpdate then
 * refreshes the message thread's copies, announces new phones and asks the answering addresses for
 * data. Data messages must pass takeDataFrom, which wants a known id and address, before listeners
 * see them. The timer ages out silent phones before each new discovery. phoneLock and listenerLock
 * are taken one after the other here, not nested.
 */
#include "inputdevices/PhoneDiscoverer.h"

#include "core/EngineHost.h"
#include "core/Utf8Text.h"
#include "devices/OscSocket.h"
#include "devices/OscUdpSender.h"
#include "platform/NetworkAdapters.h"

#include <algorithm>

namespace
{
std::atomic<PhoneDiscoverer*> instance{nullptr};
juce::CriticalSection instanceLock;
// Guarded by instanceLock. The lock is re-entrant, so a getInstance call made from inside the
// constructor gets past it; this flag is what turns that call away with null instead of starting a
// second instance.
bool creatingInstance = false;

int indexOfPhone (const juce::Array<PhoneInfo>& list, const juce::String& deviceId)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.getReference (i).deviceId == deviceId)
            return i;

    return -1;
}

template <typename Phones>
auto findPhone (Phones& phones, const juce::String& deviceId)
{
    return std::find_if (phones.begin(), phones.end(),
                         [&] (const auto& phone) { return phone.info.deviceId == deviceId; });
}

/** Silent for more than the stale time by nowMs (a phone exactly that old stays). */
bool isSilent (juce::int64 lastMs, juce::int64 nowMs)
{
    // With the 5000 ms limit, an age of 5000 gives 5.0 > 5.0, which is false, and 5001 is the
    // first silent age.
    return (double) (nowMs - lastMs) * 0.001 > PhoneDiscoverer::staleAfterMs * 0.001;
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
    // 0xc0 and 0xc1 could only start overlong forms, and 0x80 to 0xbf are continuation bytes, so
    // all of these fall through to 0. The bytes after the lead are left to the caller to check.
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    // Leads above 0xf4 would encode values past U+10FFFF, the end of Unicode.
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
        auto* made = new PhoneDiscoverer (getNetwork(), EngineHost::get().getPhoneClock());
        creatingInstance = false;
        // Published only once fully constructed, because other code reads the pointer without
        // taking instanceLock.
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
    // The pointer is cleared before the destructor runs, so getInstanceWithoutCreating already
    // answers null during the teardown.
    delete instance.exchange (nullptr);
}

PhoneDiscoverer::Network PhoneDiscoverer::getNetwork()
{
    const auto* network = EngineHost::get().getPhoneNetwork();
    // The host's ports are copied by value; without a host setting the defaults of PhoneNetwork
    // apply.
    return network != nullptr ? *network : Network();
}

//==============================================================================
PhoneDiscoverer::PhoneDiscoverer (Network networkToUse, Clock clockToUse)
    : network (networkToUse)
    , clock (clockToUse ? std::move (clockToUse) : Clock (&PhoneDiscoverer::currentTimeMs))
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
    // Clears the shared pointer only if it refers to this object, so destroying a separately made
    // discoverer leaves the shared instance in place.
    instance.compare_exchange_strong (self, nullptr);

    {
        // Messages are delivered with this lock held, so taking it waits for a delivery in
        // progress; later messages find no listeners.
        const std::lock_guard<std::mutex> lock (listenerLock);
        listeners.clear();
    }

    // Once unregistered, no message of the receive thread is being handled.
    socket->removeListener (this);
    socket->close();
    socket.reset();

    stopTimer();
    // Must follow the closing of the socket: until then an answer on the receive thread could
    // trigger another update after the cancel.
    cancelPendingUpdate();
    phones.clear();
    heardIds.clear();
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
    // Waits for a delivery in progress, which is why the listener may be destroyed once this
    // returns. The mutex is not recursive, so a listener must not add or remove listeners from
    // within phoneMessageReceived.
    const std::lock_guard<std::mutex> lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

// Reads the message thread's copy without a lock, so a new phone shows up here only after
// handleAsyncUpdate has run.
bool PhoneDiscoverer::isPhoneAvailable (const juce::String& deviceId) const
{
    return indexOfPhone (phones, deviceId) >= 0;
}

bool PhoneDiscoverer::isPhoneHeard (const juce::String& deviceId) const
{
    return heardIds.contains (deviceId);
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
    // Ages are checked only every 3 s. A phone that answers at 0.1 s and then falls silent is 2.9
    // s old at the 3 s check and stays; at 6 s it is 5.9 s old and leaves the list.
    if (removeStalePhones (clock()) > 0)
        sendChangeMessage();

    broadcastDiscovery();
}

int PhoneDiscoverer::removeStalePhones (juce::int64 nowMs)
{
    int removed = 0;
    const std::lock_guard<std::mutex> lock (phoneLock);

    for (auto phone = knownPhones.begin(); phone != knownPhones.end();)
    {
        // Two separate clocks per phone: answers decide whether it is listed, answers and data
        // together whether it is remembered. lastDataMs starts at 0, so by wall-clock time a phone
        // that never streamed counts as silent in its data.
        const bool unanswered = isSilent (phone->info.lastSeenMs, nowMs);

        if (unanswered && isSilent (phone->lastDataMs, nowMs))
        {
            // Listed until now, or streaming to a device until now: either way someone sees it go.
            phone = knownPhones.erase (phone);
            ++removed;
            continue;
        }

        // The listed test makes a phone count once when it leaves the list, not again on each
        // later check while it still streams.
        if (unanswered && phone->listed)
        {
            phone->listed = false;
            ++removed;
        }

        ++phone;
    }

    // Runs under phoneLock even when nothing was removed, and so also picks up changes whose async
    // update is still pending.
    copyKnownPhones();
    return removed;
}

// The caller must hold phoneLock and be on the message thread, since this reads the receive
// thread's list and rewrites the unlocked copies. A phone that streams but no longer answers ends
// up in heardIds only.
void PhoneDiscoverer::copyKnownPhones()
{
    phones.clearQuick();
    heardIds.clearQuick();

    for (const auto& phone : knownPhones)
    {
        heardIds.add (phone.info.deviceId);

        if (phone.listed)
            phones.add (phone.info);
    }
}

void PhoneDiscoverer::broadcastDiscovery()
{
    for (const auto& adapter : getNonLoopbackAdapters())
    {
        const OscMessage whosThere ("/whos/there", adapter.toString().toStdString());
        // Only the last byte is replaced, whatever the adapter's netmask: a.b.c.20 asks a.b.c.255.
        const juce::IPAddress broadcast (adapter.address[0], adapter.address[1], adapter.address[2], 255);

        // UDP may lose datagrams without notice, so the question is repeated.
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

// Sends to each address the phone has answered from, since nothing tells which one still reaches
// it. The addresses are copied first, so phoneLock is not held while sending.
void PhoneDiscoverer::sendToPhone (const juce::String& deviceId, const OscMessage& message)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    for (const auto& address : addressesOf (deviceId))
        send (message, address, network.phonePort);
}

juce::StringArray PhoneDiscoverer::addressesOf (const juce::String& deviceId)
{
    const std::lock_guard<std::mutex> lock (phoneLock);
    // Searches all known phones, so one that has left the list but still streams is found too.
    const auto phone = findPhone (knownPhones, deviceId);
    return phone != knownPhones.end() ? phone->info.addresses : juce::StringArray();
}

juce::String PhoneDiscoverer::colourToHex (juce::Colour colour)
{
    static constexpr const char* digits = "0123456789abcdef";
    auto value = colour.getARGB();
    // Room for the eight digits of a 32-bit value and the terminating zero. Digits are written
    // from the back: 0xa1f fills places 7, 6 and 5, and the text starts at 5.
    char text[9];
    int start = 8;
    text[8] = 0;

    // The body runs at least once, which is how 0 becomes "0" and not an empty text.
    do
    {
        text[--start] = digits[value & 0xf];
        value >>= 4;
    } while (value != 0);

    return juce::String (text + start);
}

// Checks the bytes one sequence at a time and replaces bad ones, so the final decode gets
// well-formed text. Since each bad byte becomes one character, the result can be longer in bytes
// than the input, but it is cut to maxLength at the end.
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

        // The order matters: the length tests come first so that isWellFormed is never given bytes
        // past the end.
        if (length == 0 || i + length > size || !Utf8Text::isWellFormed (data + i, length) ||
            (length == 1 && (data[i] < 0x20 || data[i] == 0x7f)))
        {
            cleaned += replacement;
            // Steps over one byte, not the whole announced sequence, so good text after a broken
            // lead survives: c3 28 becomes U+FFFD followed by "(".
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

    // takeDataFrom also records the time of the data, so it must run once for each message, before
    // delivery.
    if (message.arguments.empty() || !takeDataFrom (argumentText (message, 0), sender.toString()))
    {
        drop();
        return;
    }

    // Held during the callbacks, so a slow listener delays both the other listeners and a
    // removeListener on the message thread.
    const std::lock_guard<std::mutex> lock (listenerLock);

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->phoneMessageReceived (message);
}

bool PhoneDiscoverer::takeDataFrom (const std::string& deviceId, const juce::String& address)
{
    const std::lock_guard<std::mutex> lock (phoneLock);

    for (auto& phone : knownPhones)
    {
        if (phone.info.deviceId.toStdString() != deviceId)
            continue;

        // Returns before lastDataMs is touched, so data from another address does not keep the
        // phone remembered.
        if (!phone.info.addresses.contains (address))
            return false;

        // Data renews only this time. A phone that has left the list returns to it by answering a
        // discovery, not by streaming.
        phone.lastDataMs = clock();
        return true;
    }

    return false;
}

void PhoneDiscoverer::phoneAnswered (const OscMessage& message, const juce::IPAddress& sender)
{
    // The arguments are the device id, the phone's own address and its name, in that order.
    if (message.arguments.size() < 3)
    {
        drop();
        return;
    }

    const auto idBytes = stringArgument (message, 0);
    const auto address = sender.toString();
    // The length is checked before decoding, so an oversized id costs no conversion.
    const bool idUsable = !idBytes.empty() && idBytes.size() <= (size_t) maxDeviceIdBytes;
    const auto deviceId = idUsable ? Utf8Text::decode (idBytes) : std::nullopt;

    // Whatever else a phone says, it may speak only for the address it sends from.
    if (!deviceId || stringArgument (message, 1) != address.toStdString())
    {
        drop();
        return;
    }

    const auto now = clock();
    bool accepted = true;

    {
        // Held from the count to the insertion, so the limits are judged against the same list
        // that is then changed.
        const std::lock_guard<std::mutex> lock (phoneLock);
        const auto phonesAtAddress =
            std::count_if (knownPhones.begin(), knownPhones.end(),
                           [&] (const KnownPhone& known) { return known.info.addresses.contains (address); });
        // Applies only to a phone that is new at this address. With four phones there a fifth is
        // refused, while the four keep being refreshed.
        const bool addressFull = phonesAtAddress >= maxPhonesPerAddress;
        const auto phone = findPhone (knownPhones, *deviceId);

        if (phone != knownPhones.end())
        {
            const bool newAddress = !phone->info.addresses.contains (address);

            if (newAddress && (phone->info.addresses.size() >= maxAddressesPerPhone || addressFull))
            {
                accepted = false;
            }
            else
            {
                if (newAddress)
                    phone->info.addresses.add (address);

                // Listed anew after it fell silent: with the name it gives now.
                if (!phone->listed)
                {
                    phone->listed = true;
                    phone->info.name = cleanText (stringArgument (message, 2), maxNameLength);
                    phoneAdded = true;
                }

                // Reached for known and relisted phones alike, but not for a refused address,
                // which therefore does not keep the phone listed.
                phone->info.lastSeenMs = now;
            }
        }
        else if (knownPhones.size() < (size_t) maxPhones && !addressFull)
        {
            // lastDataMs stays 0 until the first data message arrives, and listed starts out true.
            KnownPhone known;
            known.info.deviceId = *deviceId;
            known.info.name = cleanText (stringArgument (message, 2), maxNameLength);
            known.info.addresses.add (address);
            known.info.lastSeenMs = now;
            knownPhones.push_back (known);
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

    // Sending belongs to the message thread, so the work is handed over. Several answers before it
    // runs are merged into one update, which is why the requests are collected in a list.
    triggerAsyncUpdate();
}

void PhoneDiscoverer::handleAsyncUpdate()
{
    juce::StringArray requests;
    bool added = false;

    {
        const std::lock_guard<std::mutex> lock (phoneLock);
        copyKnownPhones();
        // Swapping empties the shared list while the lock is held; requests and change message
        // then go out without it, so network sends do not hold up the receive thread.
        requests.swapWith (pendingRequests);
        std::swap (added, phoneAdded);
    }

    // Views are told only of newly listed phones; an answer that merely renews lastSeenMs
    // refreshes the copy silently.
    if (added)
        sendChangeMessage();

    // Each accepted answer leads here, not just the first, so a phone is asked again for its data
    // after every discovery it answers.
    for (const auto& address : requests)
        requestData (address);
}
