#pragma once

#include "devices/OscMessage.h"
#include "gloves/NgimuConnection.h"
#include "platform/NetworkAdapterSource.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zarvin::test
{

/** One packet as the fake board received it. */
struct ReceivedPacket
{
    std::vector<char> bytes; // the OSC packet (SLIP framing removed)
    OscMessage message;
    double timeMs = 0.0; // juce::Time::getMillisecondCounterHiRes on arrival
};

/** A scripted NGIMU board: records what it is sent and answers as a board does.
    Queries with a configured answer get it; settings ("/wifi/send/ip", "/wifi/send/port",
    "/apply", "/unmute") and "/echo" are echoed; everything else is only recorded.
    The transport (UDP or a serial pty) is the subclass's. */
class FakeNgimuBoard
{
public:
    virtual ~FakeNgimuBoard() = default;

    /** The answer to a query with this address. */
    void setAnswer (const std::string& address, const OscMessage& answer);
    /** The board misses the first n requests with this address. */
    void ignoreFirst (const std::string& address, int count);
    /** The board never answers this address. */
    void setSilent (const std::string& address);
    /** After n answers to this address the board answers it no more. */
    void answerAtMost (const std::string& address, int count);
    /** Answers to this address are sent this long after the request. */
    void setAnswerDelay (const std::string& address, int milliseconds);

    /** Sends one message to the computer, as the board's own stream would. */
    void sendToComputer (const OscMessage& message);
    virtual void sendBytesToComputer (const std::vector<char>& packet) = 0;

    std::vector<ReceivedPacket> getReceived() const;
    std::vector<ReceivedPacket> getReceived (const std::string& address) const;
    size_t countReceived (const std::string& address) const { return getReceived (address).size(); }

    /** Waits (without pumping messages) until at least n packets with this address came. */
    bool waitForReceived (const std::string& address, size_t count, int timeoutMs = 20000) const;

protected:
    /** Called by the subclass's reading thread for every packet received. */
    void packetReceived (const char* data, size_t size);

private:
    std::vector<OscMessage> answersTo (const OscMessage& message, int& delayMs);

    mutable std::mutex lock;
    mutable std::condition_variable arrived;
    std::vector<ReceivedPacket> received;
    std::map<std::string, OscMessage> answers;
    std::map<std::string, int> toIgnore;
    std::map<std::string, int> answersLeft;
    std::map<std::string, int> delays;
    std::set<std::string> silent;
};

/** A board on the network: bound to its own loopback address (so that the computer
    sees datagrams coming from that address), sending to 127.0.0.1:computerPort. */
class FakeUdpNgimuBoard : public FakeNgimuBoard
{
public:
    FakeUdpNgimuBoard (const juce::String& boardAddress, int computerPort);
    ~FakeUdpNgimuBoard() override;

    int getBoardPort() const { return boardPort; }
    void setComputerPort (int port) { computerPort = port; }
    void sendBytesToComputer (const std::vector<char>& packet) override;

private:
    void run();

    juce::String address;
    std::atomic<int> computerPort;
    int boardPort = 0;
    juce::DatagramSocket socket{false};
    std::mutex writeLock;
    std::atomic<bool> stopping{false};
    std::thread reader;
};

/** A fake board on 127.0.0.37 and the settings that reach it, with the computer's
    side on a free port the board sends to. */
struct UdpBoardSetup
{
    static constexpr auto boardAddress = "127.0.0.37";
    static constexpr int boardLastByte = 37;

    explicit UdpBoardSetup (const char* boardName);

    /** Opens the connection on any free port and has the board send there (no
        window in which another process could take a port found free earlier). */
    bool openOnAnyPort (NgimuHelpers::Connection& connection);

    int computerPort = 0;
    std::unique_ptr<FakeUdpNgimuBoard> board;
    NgimuHelpers::ConnectionSettings settings;
};

/** A board on a USB serial port: the far end of a pty pair, speaking SLIP-framed OSC.
    The computer opens getPortPath(). */
class FakeSerialNgimuBoard : public FakeNgimuBoard
{
public:
    FakeSerialNgimuBoard();
    ~FakeSerialNgimuBoard() override;

    std::string getPortPath() const { return portPath; }
    void sendBytesToComputer (const std::vector<char>& packet) override;

    /** Writes bytes to the computer as they are, without framing. */
    void sendRawToComputer (const std::vector<unsigned char>& bytes);

    /** Every byte the computer wrote, framing included. */
    std::vector<unsigned char> getRawBytes() const;

private:
    void run();
    void byteReceived (unsigned char byte);

    int master = -1;
    int slave = -1;
    std::string portPath;
    mutable std::mutex rawLock;
    std::vector<unsigned char> rawBytes;
    std::vector<char> frame;
    bool escaped = false;
    std::mutex writeLock;
    std::atomic<bool> stopping{false};
    std::thread reader;
};

/** SLIP framing as the board does it: escapes, then one END. */
std::vector<unsigned char> slipEncode (const std::vector<char>& packet);

/** This computer's adapters as a test wants them, while it lives (all up). */
class ScopedAdapters : private zarvin::platform::NetworkAdapterSource
{
public:
    explicit ScopedAdapters (std::vector<std::string> ipv4Addresses);

private:
    bool listAddresses (std::vector<zarvin::platform::AdapterAddress>& addresses) override;

    std::vector<std::string> addresses;
    zarvin::platform::ScopedNetworkAdapterSource scope{*this};
};

/** Boards on one network: whoever receives the "/ahoy" broadcast (on 127.0.0.1), each
    board answers it from its own loopback address. */
class FakeBoardNetwork
{
public:
    struct Board
    {
        juce::String address;     // where the answer comes from
        std::vector<char> answer; // the whole datagram
    };

    FakeBoardNetwork (int ahoyPort, int answerPort);
    ~FakeBoardNetwork();

    /** A board answering as the real one does: its address, ports and name. */
    void addBoard (const juce::String& address, int sendsTo, int listensOn, const std::string& name);
    void addAnswer (const juce::String& from, const OscMessage& answer);

    std::vector<OscMessage> getAhoys() const;
    std::vector<double> getAhoyTimes() const;

private:
    void run();

    int answerPort;
    juce::DatagramSocket listener{false};
    mutable std::mutex lock;
    std::vector<Board> boards;
    std::vector<OscMessage> ahoys;
    std::vector<double> ahoyTimes;
    std::atomic<bool> stopping{false};
    std::thread reader;
};

/** The glove's own messages as its board sends them. */
namespace GloveMessages
{
OscMessage quaternion (float w, float x, float y, float z);
/** Gyroscope, accelerometer and magnetometer, x, y, z each. */
OscMessage sensors (const std::array<float, 9>& values);
/** The bend values as the board lists them (thumb first). */
OscMessage bend (const std::array<float, 8>& boardOrder);
OscMessage button (bool pressed);
OscMessage battery (float percentage, float minutesRemaining, float voltage, float current, bool charging);
} // namespace GloveMessages

/** Sends a list of messages from a board at a steady rate, each in a bundle whose
    time tag counts the packets (as the board's stream does), on a thread of its own. */
class BoardStreamer
{
public:
    /** onSend is called right before each datagram leaves, with its index. */
    BoardStreamer (FakeNgimuBoard& board, std::vector<OscMessage> messages, double messagesPerSecond,
                   std::function<void (size_t)> onSend = {});
    ~BoardStreamer();

    bool waitUntilDone (int timeoutMs) const;
    size_t getNumSent() const { return sent.load(); }

private:
    void run (double messagesPerSecond);

    FakeNgimuBoard& board;
    std::vector<OscMessage> messages;
    std::function<void (size_t)> onSend;
    std::atomic<size_t> sent{0};
    std::atomic<bool> stopping{false};
    std::thread sender;
};

/** Raw UDP helpers for tests: a free port, and a datagram from a chosen loopback address. */
int findFreeUdpPort();
/** n different free ports. */
std::vector<int> findFreeUdpPorts (size_t n);
/** A base port such that base + every byte from firstByte to lastByte is free: where
    retargeting points boards at 127.0.0.<byte>. */
int findRetargetBase (int firstByte, int lastByte);
void sendDatagramFrom (const juce::String& fromAddress, const std::vector<char>& bytes, int toPort);
std::vector<char> encode (const OscContent& content);

/** The OSC wire form, written out by hand so that the expected bytes do not come from
    the codec under test. */
struct OscBytes
{
    std::vector<char> bytes;

    OscBytes& string (const std::string& text);
    OscBytes& int32 (int32_t value);
    OscBytes& float32 (float value);
    OscBytes& float64 (double value);
};

} // namespace zarvin::test
