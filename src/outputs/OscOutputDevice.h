#pragma once

#include "devices/OscMessage.h"
#include "devices/OscUdpSender.h"
#include "outputs/OutputDevice.h"

#include <juce_core/juce_core.h>

/** The output of an "OSCOUTPUT" node: each value goes out as one OSC message
    over UDP, to the node's own address and port or to a named destination.
    The address pattern ("/mix 3 $ on") is parsed once into a prepared
    message whose value argument ("$", or one appended) each send overwrites.

    Threads: sendValue on the "DeviceManager" thread; parsing and target
    updates on the message thread; `lock` serialises them. */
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

    OscUdpSender sender;
    juce::String targetHost; // under lock
    int targetPort = 0;      // under lock
    OscMessage message;      // under lock
    juce::String addressPattern;
    juce::CriticalSection lock;
    int valueArgumentIndex = -1; // under lock
    std::atomic<int> outputType{1};
    juce::ValueTree destinationList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscOutputDevice)
};
