#pragma once

#include "devices/OscMessage.h"
#include "outputs/OutputDevice.h"
#include "platform/UdpSocket.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The output of an "OSCOUTPUT" node: each value goes out as one OSC message
    over UDP, to the node's own address and port or to a named destination.
    The address pattern ("/mix 3 $ on") is parsed and encoded once into a
    prepared datagram, and the target checked once; a send writes the value's
    four bytes into it ("$", or an argument appended) and hands it to the
    system. The outputs share one socket, so that the datagrams the
    "DeviceManager" thread sends in one step go out together (DatagramBatch).

    Threads: sendValue on the "DeviceManager" thread (elsewhere it sends at
    once); parsing and target updates on the message thread; `lock`
    serialises them. */
class OscOutputDevice : public OutputDevice
{
public:
    explicit OscOutputDevice (const juce::ValueTree& node);
    ~OscOutputDevice() override;

    void sendValue (float value) override;

    /** Fills the message from an address pattern; returns the index of the
        argument that carries the value (-1 when the message is empty). */
    static int parseAddressPattern (const juce::String& pattern, OscMessage& message);

    /** The ports a user may send to: every one above the system's own range, so a
        peer's usual port (SuperCollider's 57120) can be given. */
    static constexpr int lowestUserPort = 1024;
    static constexpr int highestUserPort = 65535;

    /** Copies under the lock, for tests and views. */
    OscMessage getMessage() const;
    int getValueArgumentIndex() const;
    juce::String getTargetHost() const;
    int getTargetPort() const;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

protected:
    void rebuildFromTree() override;

private:
    void parse();
    void updateTarget();
    void setTarget (const juce::String& host, int port);

    /** The socket every OSC output sends from (broadcasts allowed). */
    static zarvin::platform::UdpSocket& sharedSocket();

    juce::String targetHost;                                   // under lock
    int targetPort = 0;                                        // under lock
    std::optional<zarvin::platform::UdpSocket::Target> target; // under lock: none for a host that sends nothing
    OscMessage message;                                        // under lock
    std::vector<char> datagram;                                // under lock: the message encoded
    size_t valueOffset = 0;                                    // under lock: where the value's bytes start in it
    juce::String addressPattern;
    juce::CriticalSection lock;
    int valueArgumentIndex = -1; // under lock
    std::atomic<int> outputType{1};
    juce::ValueTree destinationList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscOutputDevice)
};
