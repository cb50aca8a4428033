#pragma once

#include "devices/OscMessage.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarvin::test
{

/** One datagram a fake phone (or the network's broadcast listener) received. */
struct PhoneDatagram
{
    std::vector<char> bytes;
    OscMessage message;
};

/** Receives datagrams on one loopback address and port on a thread of its own. */
class DatagramCatcher
{
public:
    DatagramCatcher (const juce::String& address, int port);
    virtual ~DatagramCatcher();

    bool isBound() const noexcept { return bound; }
    /** The bound port (port 0 asks for any free one). */
    int getPort() const { return socket.getBoundPort(); }

    std::vector<PhoneDatagram> getReceived() const;
    /** The received messages with this address. */
    std::vector<OscMessage> getMessages (const std::string& oscAddress) const;
    size_t count (const std::string& oscAddress) const { return getMessages (oscAddress).size(); }
    void clear();

    /** Sends bytes from this socket's own address and port. */
    void sendBytes (const std::vector<char>& bytes, const juce::String& toAddress, int toPort);

protected:
    /** Reader thread, after the datagram was recorded. */
    virtual void datagramReceived (const PhoneDatagram&) {}
    void stop();

private:
    void run();

    juce::DatagramSocket socket{false};
    bool bound = false;
    mutable std::mutex lock;
    std::vector<PhoneDatagram> received;
    std::atomic<bool> stopping{false};
    std::thread reader;
};

/** A scripted phone running the companion app on its own loopback address:
    it listens on the phone port there, announces itself as the app does and
    sends the app's data messages to the computer's receive port. */
class FakePhone : public DatagramCatcher
{
public:
    FakePhone (const juce::String& address, int phonePort, int computerPort, std::string deviceId, std::string name);
    ~FakePhone() override;

    const juce::String& getAddress() const noexcept { return address; }
    const std::string& getDeviceId() const noexcept { return deviceId; }

    /** "/phone/info" with the phone's id, address and name. */
    void announce();
    /** Sends any message to the computer. */
    void send (const OscMessage& message);

    /** A data message as the app sends it: the id, the next sequence number
        as a time tag, then the values. */
    OscMessage data (const char* oscAddress) const;
    void sendFloat (const char* oscAddress, float value);
    void sendIndexed (const char* oscAddress, int index, float value);
    void sendIndex (const char* oscAddress, int index);

private:
    const juce::String address;
    const int computerPort;
    const std::string deviceId, name;
    mutable std::atomic<uint64_t> sequence{0};
};

/** Whoever gets the discovery broadcasts: in loopback-only runs they reach
    127.0.0.1 on the phone port, where this listens and has every phone of
    the network answer each "/whos/there". */
class FakePhoneNetwork : public DatagramCatcher
{
public:
    /** Port 0: any free one; the phones then listen on getPort() of their own addresses. */
    explicit FakePhoneNetwork (int phonePort = 0);
    ~FakePhoneNetwork() override;

    void addPhone (FakePhone& phone);

private:
    void datagramReceived (const PhoneDatagram& datagram) override;

    std::mutex phonesLock;
    std::vector<FakePhone*> phones;
};

} // namespace zarvin::test
