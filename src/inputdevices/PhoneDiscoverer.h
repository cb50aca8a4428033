#pragma once

#include "devices/OscConnection.h"
#include "devices/OscMessage.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class OscSocket;

/** One phone that answered a discovery: its identity, the name it gave when
    first listed, the addresses it answered from and when it last answered
    (wall-clock milliseconds since 1970). */
struct PhoneInfo
{
    juce::String deviceId;
    juce::String name;
    juce::StringArray addresses;
    juce::int64 lastSeenMs = 0;
};

/** The one object that talks to every phone running the companion app: it
    asks the local networks who is there every 3 s, lists the phones that
    answered in the last 5 s, owns the socket on which every phone message
    arrives and hands the phones' data messages to the phone devices, which
    tell their phone apart by the device id each message carries.

    A phone that stops answering leaves the list (the chooser offers it no
    more), but its data is passed on for as long as it streams: answers get
    lost on a busy network while the data goes on. It is forgotten once both
    its answers and its data have been silent for 5 s.

    Phones are believed only about themselves: an answer counts only when the
    address it names is the one it came from, and a data message is passed on
    only when it comes from an address that the phone it names answered from.
    The list is bounded, in all and per sender address, and the names are
    cleaned before anyone sees them.

    Threads: the socket's receive thread takes answers and data messages and
    calls the listeners; everything else (the timer, sends, the list the views
    read, listener registration) is the message thread's. The receive thread
    keeps its own list under a lock and the message thread reads a copy of it,
    brought up to date after each answer. */
/** The ports of the phone app's protocol; tests give free ones of their own
    (EngineHost::getPhoneNetwork). */
struct PhoneNetwork
{
    int phonePort = 24990;   // every message to a phone goes here
    int receivePort = 24991; // every message from a phone arrives here
};

class PhoneDiscoverer : private OscConnection::Listener,
                        private juce::Timer,
                        public juce::ChangeBroadcaster,
                        private juce::AsyncUpdater
{
public:
    /** Receivers of the phones' data messages. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Receive thread. */
        virtual void phoneMessageReceived (const OscMessage& message) = 0;
    };

    using Network = PhoneNetwork;

    static constexpr int timerIntervalMs = 3000;
    static constexpr int staleAfterMs = 5000;
    static constexpr int datagramsPerAdapter = 5;
    /** More phones than this are not listed until others are forgotten. */
    static constexpr int maxPhones = 32;
    /** Phones answering from one address; more ids from there are refused, so
        one host cannot fill the list and keep real phones out. */
    static constexpr int maxPhonesPerAddress = 4;
    /** Further addresses of one phone are ignored. */
    static constexpr int maxAddressesPerPhone = 4;
    /** Longer device ids are refused; longer names are cut. */
    static constexpr int maxDeviceIdBytes = 128;
    static constexpr int maxNameLength = 64;

    /** The one instance, made on first use; null while it is being made. Message thread. */
    static PhoneDiscoverer* getInstance();
    static PhoneDiscoverer* getInstanceWithoutCreating() noexcept;
    /** Shut-down (the device manager's end). Message thread. */
    static void deleteInstance();

    /** The ports the instance is made with: the host's stand-in, else the app's. */
    static Network getNetwork();

    /** Wall-clock milliseconds since 1970; any thread. The instance is made
        with the host's stand-in clock, else currentTimeMs. */
    using Clock = std::function<juce::int64()>;

    /** Opens the receive port and starts the discovery timer; the first
        discovery goes out one period later. Use getInstance outside tests. */
    explicit PhoneDiscoverer (Network network, Clock clock = {});
    ~PhoneDiscoverer() override;

    //==============================================================================
    /** Message thread. No duplicates, null ignored. */
    void addListener (Listener* listener);
    /** Message thread; once it returns, the listener is not called any more. */
    void removeListener (Listener* listener);

    /** The listed phones (those that answered lately) in order of discovery. Message thread. */
    const juce::Array<PhoneInfo>& getPhones() const noexcept { return phones; }
    int getNumPhones() const noexcept { return phones.size(); }
    /** Whether the phone is listed. Message thread. */
    bool isPhoneAvailable (const juce::String& deviceId) const;
    /** Whether the phone is listed or, no longer listed, still streams. Message thread. */
    bool isPhoneHeard (const juce::String& deviceId) const;

    //==============================================================================
    /** Message thread: one datagram to every address of the listed phone; nothing when it is not listed. */
    void sendSetForwards (const juce::String& deviceId, float forwardYaw);
    void sendColour (const juce::String& deviceId, juce::Colour colour);
    void sendVibrate (const juce::String& deviceId, int pattern);

    /** Asks the phone at this address to stream its data. */
    void requestData (const juce::String& address);

    /** Five "/whos/there" to the /24 broadcast address of every adapter except 127.0.0.1. */
    void broadcastDiscovery();

    /** Takes off the list the phones whose last answer is more than 5 s
        before nowMs, and forgets those whose data too has been silent that
        long; returns how many phones went from the list or were forgotten. */
    int removeStalePhones (juce::int64 nowMs);

    /** Wall-clock milliseconds since 1970, as lastSeenMs holds them. */
    static juce::int64 currentTimeMs();

    /** The ARGB value in lower-case hexadecimal without leading zeros ("0" for 0). */
    static juce::String colourToHex (juce::Colour colour);

    /** Outside text as the views may show it: invalid UTF-8 and control
        characters become U+FFFD, at most maxLength characters. */
    static juce::String cleanText (const std::string& bytes, int maxLength);

    //==============================================================================
    /** The bound receive port, -1 when it could not be bound. */
    int getReceivePort() const noexcept;
    int getPhonePort() const noexcept { return network.phonePort; }

    /** Announcements and data messages dropped as forged, malformed or over
        the bounds. Any thread. */
    uint32_t getNumDroppedMessages() const noexcept { return droppedMessages.load(); }

    // OscConnection::Listener
    void connectionStateChanged (int, const juce::String&) override {}
    /** Without a sender nothing can be checked: dropped. */
    void oscMessageReceived (const OscMessage& message) override;
    void oscMessageReceivedFrom (const OscMessage& message, const juce::IPAddress& sender) override;

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;

    /** A phone the receive thread knows: listed while it answers, kept while it streams. */
    struct KnownPhone
    {
        PhoneInfo info;
        juce::int64 lastDataMs = 0;
        bool listed = true;
    };

    void phoneAnswered (const OscMessage& message, const juce::IPAddress& sender);
    /** Whether the address is one the phone answered from; notes that its data came. */
    bool takeDataFrom (const std::string& deviceId, const juce::String& address);
    /** Message thread's copies, under phoneLock. */
    void copyKnownPhones();
    /** The addresses of a listed phone; empty when it is not listed. */
    juce::StringArray addressesOf (const juce::String& deviceId);
    void sendToPhone (const juce::String& deviceId, const OscMessage& message);
    void send (const OscMessage& message, const juce::String& address, int port);
    void drop() noexcept { droppedMessages.fetch_add (1); }

    const Network network;

    const Clock clock;

    // The phones the receive thread knows, with the data requests and the
    // notice of a newly listed phone that wait for the message thread.
    std::mutex phoneLock;
    std::vector<KnownPhone> knownPhones;
    juce::StringArray pendingRequests;
    bool phoneAdded = false;

    // The message thread's copies: the listed phones, and every known id.
    juce::Array<PhoneInfo> phones;
    juce::StringArray heardIds;

    std::mutex listenerLock;
    juce::Array<Listener*> listeners;

    std::atomic<uint32_t> droppedMessages{0};
    std::unique_ptr<OscSocket> socket;

    JUCE_DECLARE_NON_COPYABLE (PhoneDiscoverer)
};
