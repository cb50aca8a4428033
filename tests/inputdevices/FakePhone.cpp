/*
 * Plays the phones' side of an OSC link over UDP. A catcher's reader thread records each datagram
 * under a lock and then passes it to a virtual hook. A phone sends its messages through the same
 * socket it listens on, and the network listener uses the hook to make its phones announce
 * themselves. Derived destructors call stop() first, so that the reader has ended before their
 * members and their override of the hook are gone.
 */
#include "FakePhone.h"

#include "FakeNgimuBoard.h"

namespace zarvin::test
{

DatagramCatcher::DatagramCatcher (const juce::String& address, int port)
{
    bound = socket.bindToPort (port, address);

    if (bound)
        reader = std::thread ([this] { run(); });
}

DatagramCatcher::~DatagramCatcher()
{
    stop();
}

// Runs from a derived destructor and again from the base one; joinable() makes the second call
// harmless, and also covers a failed bind, where no thread was started.
void DatagramCatcher::stop()
{
    stopping = true;

    if (reader.joinable())
        reader.join();
}

void DatagramCatcher::run()
{
    std::vector<char> buffer (65536);

    while (!stopping)
    {
        // The 20 ms limit makes the loop look at stopping even when nothing arrives, so stop() is
        // not held up.
        if (socket.waitUntilReady (true, 20) != 1)
            continue;

        const int size = socket.read (buffer.data(), (int) buffer.size(), false);

        if (size <= 0)
            continue;

        PhoneDatagram datagram;
        datagram.bytes.assign (buffer.begin(), buffer.begin() + size);
        datagram.message.parse (datagram.bytes.data(), datagram.bytes.size());

        {
            const std::lock_guard<std::mutex> guard (lock);
            received.push_back (datagram);
        }

        // Called with the lock released, so an override may use getReceived() or clear() without
        // deadlock.
        datagramReceived (datagram);
    }
}

std::vector<PhoneDatagram> DatagramCatcher::getReceived() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return received;
}

std::vector<OscMessage> DatagramCatcher::getMessages (const std::string& oscAddress) const
{
    std::vector<OscMessage> result;

    for (const auto& datagram : getReceived())
        if (datagram.message.address == oscAddress)
            result.push_back (datagram.message);

    return result;
}

void DatagramCatcher::clear()
{
    const std::lock_guard<std::mutex> guard (lock);
    received.clear();
}

void DatagramCatcher::sendBytes (const std::vector<char>& bytes, const juce::String& toAddress, int toPort)
{
    socket.write (toAddress, toPort, bytes.data(), (int) bytes.size());
}

//==============================================================================
FakePhone::FakePhone (const juce::String& phoneAddress, int phonePort, int computerPortToUse, std::string id,
                      std::string phoneName)
    : DatagramCatcher (phoneAddress, phonePort)
    , address (phoneAddress)
    , computerPort (computerPortToUse)
    , deviceId (std::move (id))
    , name (std::move (phoneName))
{
}

FakePhone::~FakePhone()
{
    stop();
}

void FakePhone::announce()
{
    OscMessage info ("/phone/info", deviceId);
    info.addString (address.toStdString());
    info.addString (name);
    send (info);
}

void FakePhone::send (const OscMessage& message)
{
    // Leaves through the bound socket, so the computer sees the phone's own address and port as
    // the sender.
    sendBytes (encode (message), "127.0.0.1", computerPort);
}

OscMessage FakePhone::data (const char* oscAddress) const
{
    OscMessage message (oscAddress, deviceId);
    OscArgument number;
    // Counts up before use, so the first message carries 1. The counter is shared by all addresses
    // of this phone.
    number.setTimeTag (++sequence);
    message.arguments.push_back (number);
    return message;
}

void FakePhone::sendFloat (const char* oscAddress, float value)
{
    auto message = data (oscAddress);
    message.addFloat (value);
    send (message);
}

void FakePhone::sendIndexed (const char* oscAddress, int index, float value)
{
    auto message = data (oscAddress);
    message.addInt (index);
    message.addFloat (value);
    send (message);
}

void FakePhone::sendIndex (const char* oscAddress, int index)
{
    auto message = data (oscAddress);
    message.addInt (index);
    send (message);
}

//==============================================================================
FakePhoneNetwork::FakePhoneNetwork (int phonePort)
    : DatagramCatcher ("127.0.0.1", phonePort)
{
}

FakePhoneNetwork::~FakePhoneNetwork()
{
    stop();
}

// Keeps a plain pointer without owning it, so the phone must stay alive while this reader can
// still answer.
void FakePhoneNetwork::addPhone (FakePhone& phone)
{
    const std::lock_guard<std::mutex> guard (phonesLock);
    phones.push_back (&phone);
}

void FakePhoneNetwork::datagramReceived (const PhoneDatagram& datagram)
{
    if (datagram.message.address != "/whos/there")
        return;

    const std::lock_guard<std::mutex> guard (phonesLock);

    for (auto* phone : phones)
        phone->announce();
}

} // namespace zarvin::test
