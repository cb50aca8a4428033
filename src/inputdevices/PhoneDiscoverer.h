#pragma once

#include "devices/OscConnection.h"
#include "devices/OscMessage.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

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
    asks the local networks who is there every 3 s, keeps the phones that
    answered in the last 5 s, owns the socket on which every phone message
    arrives and hands the phones' data messages to the phone devices, which
    tell their phone apart by the device id each message carries.

    Phones are believed only about themselves: an answer counts only when the
    address it names is the one it came from, and a data message is passed on
    only when it comes from an address that the phone it names answered from.
    The list is bounded and the names are cleaned before anyone sees them.

    Threads: the socket's receive thread takes answers and data messages and
    calls the listeners; everything else (the timer, sends, the list the views
    read, listener registration) is the message thread's. The receive thread
    keeps its own list under a lock and the message thread reads a copy of it,
    brought up to date after each answer. */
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

    /** The ports of the app's protocol; tests give free ones of their own. */
    struct Network
    {
        int phonePort = 24990;   // every message to a phone goes here
        int receivePort = 24991; // every message from a phone arrives here
    };

    static constexpr int timerIntervalMs = 3000;
    static constexpr int staleAfterMs = 5000;
    static constexpr int datagramsPerAdapter = 5;
    /** More phones than this are not listed until others go stale. */
    static constexpr int maxPhones = 32;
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

    /** The ports the instance is made with; set before the first getInstance (tests). */
    static void setNetwork (Network network);
    static Network getNetwork();

    /** Opens the receive port and starts the discovery timer; the first
        discovery goes out one period later. Use getInstance outside tests. */
    explicit PhoneDiscoverer (Network network);
    ~PhoneDiscoverer() override;

    //==============================================================================
    /** Message thread. No duplicates, null ignored. */
    void addListener (Listener* listener);
    /** Message thread; once it returns, the listener is not called any more. */
    void removeListener (Listener* listener);

    /** The phones in order of discovery. Message thread. */
    const juce::Array<PhoneInfo>& getPhones() const noexcept { return phones; }
    int getNumPhones() const noexcept { return phones.size(); }
    bool isPhoneAvailable (const juce::String& deviceId) const;

    //==============================================================================
    /** Message thread: one datagram to every address of the listed phone; nothing when it is not listed. */
    void sendSetForwards (const juce::String& deviceId, float forwardYaw);
    void sendColour (const juce::String& deviceId, juce::Colour colour);
    void sendVibrate (const juce::String& deviceId, int pattern);

    /** Asks the phone at this address to stream its data. */
    void requestData (const juce::String& address);

    /** Five "/whos/there" to the /24 broadcast address of every adapter except 127.0.0.1. */
    void broadcastDiscovery();

    /** Drops the phones whose last answer is more than 5 s before nowMs; returns how many. */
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

    void phoneAnswered (const OscMessage& message, const juce::IPAddress& sender);
    bool isAddressOfPhone (const std::string& deviceId, const juce::String& address);
    /** The addresses of a listed phone; empty when it is not listed. */
    juce::StringArray addressesOf (const juce::String& deviceId);
    void sendToPhone (const juce::String& deviceId, const OscMessage& message);
    void send (const OscMessage& message, const juce::String& address, int port);
    void drop() noexcept { droppedMessages.fetch_add (1); }

    const Network network;

    // The list the receive thread keeps, with the data requests and the
    // notice of a new phone that wait for the message thread.
    std::mutex phoneLock;
    juce::Array<PhoneInfo> receivedPhones;
    juce::StringArray pendingRequests;
    bool phoneAdded = false;

    // The message thread's copy.
    juce::Array<PhoneInfo> phones;

    std::mutex listenerLock;
    juce::Array<Listener*> listeners;

    std::atomic<uint32_t> droppedMessages{0};
    std::unique_ptr<OscSocket> socket;

    JUCE_DECLARE_NON_COPYABLE (PhoneDiscoverer)
};
