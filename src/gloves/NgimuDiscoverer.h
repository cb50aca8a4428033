#pragma once

#include "devices/OscConnection.h"
#include "gloves/NgimuBoardNetwork.h"
#include "gloves/NgimuConnectionSettings.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace NgimuHelpers
{

/** Finds NGIMU boards on the network ("/ahoy" broadcast on every adapter) and on the
    USB serial ports ("/ahoy" probe), and reports each board found once.

    Every board found costs the glove scan seconds of queries on the message thread,
    so what a scan takes is bounded where the answers arrive: the answer port is
    listened on only during the scan's window, one board per sender address and per
    serial port counts, at most maxBoardsPerScan boards in all, and only those are
    posted to the message thread.

    Threads: scans, listeners and the found list belong to the message thread; answers
    arrive on the transport's thread and are posted to the message thread. */
class Discoverer : public OscConnection::Listener, public std::enable_shared_from_this<Discoverer>, private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A board not seen before by this discoverer answered; on the message thread. */
        virtual void boardFound (const ConnectionSettings& settings) = 0;
    };

    static std::shared_ptr<Discoverer> create (BoardNetwork network = BoardNetwork());
    ~Discoverer() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Starts a network scan; returns the time in milliseconds after which to take the result.
        When the answer port is taken, the user is told (a notice) and nothing can be found. */
    int scanNetwork();

    /** Whether the network scan's window is still open (answers still count). */
    bool isTakingNetworkAnswers() const { return isTimerRunning(); }

    /** Starts a serial scan; returns the time in milliseconds after which it is over. */
    int scanSerialPorts();

    /** Sends one "/ahoy" to the /24 broadcast address of every non-loopback adapter. */
    static void broadcastAhoy (const BoardNetwork& network = BoardNetwork());

    const std::vector<ConnectionSettings>& getFoundBoards() const noexcept { return found; }

    static constexpr int broadcastCount = 5;
    static constexpr int spacingMilliseconds = 150;
    static constexpr int networkScanMilliseconds = 900;
    static constexpr int serialRounds = 3;
    static constexpr int maxBoardsPerScan = 8;

    // OscConnection::Listener
    void connectionStateChanged (int, const juce::String&) override {}
    void oscMessageReceived (const OscMessage& message) override;
    /** A network answer counts only when the address it names is the one it came
        from: any host could otherwise have a board of its choosing retargeted. */
    void oscMessageReceivedFrom (const OscMessage& message, const juce::IPAddress& sender) override;

    /** The board an "/ahoy" answer describes: from the network (sender given)
        when its type tags are "siis" (address, receive port, send port, name)
        and the address it names is the one it came from; from the serial port
        being probed during a serial scan when they are "s" (name). Nothing for
        anything else, or for texts that are not UTF-8. Any thread. */
    static std::optional<ConnectionSettings> readAnswer (const OscMessage& message, const juce::IPAddress* sender,
                                                         bool serialScan, const std::string& serialPort);

    /** Use create(). */
    struct PrivateTag
    {
    };
    Discoverer (PrivateTag, BoardNetwork network);

private:
    void replaceTransport (std::shared_ptr<OscConnection> newTransport, bool serial);
    void probe (const std::weak_ptr<OscConnection>& transport, const std::string& portName);
    void answerReceived (const OscMessage& message, const juce::IPAddress* sender);
    /** Whether an answer from this sender (an address or a serial port) may still
        count in this scan; claims its place when it may. Transport's thread. */
    bool claimAnswerPlace (const juce::String& sender);
    void boardAnswered (const ConnectionSettings& settings);
    /** The network scan's window has ended: its answer port is closed. */
    void timerCallback() override;
    std::string getProbedPort();

    BoardNetwork network;
    std::vector<ConnectionSettings> found;
    std::set<juce::String> foundKeys;
    std::shared_ptr<OscConnection> connection;
    juce::Array<Listener*> listeners;

    // Read on the transport's thread.
    std::atomic<bool> scanningSerialPorts{false};
    std::mutex probedPortLock;
    std::string probedPort;
    std::mutex answerLock;
    std::set<juce::String> answeredSenders;

    JUCE_DECLARE_NON_COPYABLE (Discoverer)
};

/** Tells a board found on the network to send its data to this computer: to the
    adapter in the board's /24 network, on port base + the board's last address byte
    (written into settings.receivePort). Returns whether the board confirmed both.
    Blocks for up to about 2 s; never on a board connection's receiving thread. */
bool retargetGlove (ConnectionSettings& settings, const BoardNetwork& network = BoardNetwork());

} // namespace NgimuHelpers
