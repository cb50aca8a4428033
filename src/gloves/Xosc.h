#pragma once

#include "gloves/OscOlla.h"
#include "gloves/XoscReceiver.h"

#include <juce_osc/juce_osc.h>

#include <atomic>

/** The link to one x-OSC board: finds it (OscOlla), receives its analogue,
    digital, serial, IMU and battery messages and sends LED and pulse
    commands through a juce::OSCSender.

    Only datagrams from the board's own address are read. With
    ZARVIN_LOOPBACK_ONLY=1 only boards on 127.0.0.0/8 are connected.

    Threads: setPorts, connectTo, disconnect, setHost and the search
    callbacks on the message thread; board messages reach the listeners on
    the "XoscReceiver" thread under the listener lock; setLedColour and
    pulseOutput from any thread. */
class Xosc : public XoscReceiver::Callback, private OscOlla::Listener
{
public:
    static constexpr int maxInputs = 16;
    static constexpr int numImuValues = 9;
    static constexpr int ledOutput = 5;
    static constexpr int pulseWidth = 250;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** "/inputs/analogue": argument i when it is a float, else 0. */
        virtual void analogueInputsReceived (Xosc* source, const float values[maxInputs]) = 0;
        /** "/inputs/digital": state i true when argument i is a non-zero int. numStates counts
            the leading int arguments (at most 16): states from there on were not sent. */
        virtual void digitalInputsReceived (Xosc* source, const bool states[maxInputs], int numStates) = 0;
        /** "/imu": argument i when it is a float, else 0. */
        virtual void imuReceived (Xosc*, const float[numImuValues]) {}
        /** "/inputs/serial/1" with exactly one blob. */
        virtual void serialBytesReceived (Xosc* source, int channel, const uint8_t* bytes, size_t numBytes) = 0;
        /** Message thread: the search ended with a reply, connected or not. */
        virtual void boardAddressFound (Xosc* source, const juce::String& host) = 0;
        /** "/battery": the first argument when it is a float, else 0. */
        virtual void batteryReceived (Xosc* source, float voltage) = 0;
        /** Message thread: the search ended without a reply. */
        virtual void connectionAttemptFailed (Xosc* source) = 0;
    };

    Xosc();
    ~Xosc() override;

    /** Null and duplicates are ignored. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Stores the ports, disconnects and searches for the board on them. */
    void setPorts (int sendPort, int receivePort);

    /** Points the sender at host:sendPort and listens on receivePort for that host only. */
    bool connectTo (const juce::String& host, int sendPort, int receivePort);
    void disconnect();
    bool isConnected() const noexcept { return connected.load(); }

    /** 0xAARRGGBB; alpha is not sent. Nothing when not connected. */
    void setLedColour (uint32_t argb);
    /** One pulse on the output. Nothing when not connected. */
    void pulseOutput (int output);

    void setHost (const juce::String& newHost) { host = newHost; }
    juce::String getHost() const { return host; }
    /** When set (the default) the address of a board that answers becomes the host. */
    void setUseFoundAddress (bool shouldUse) noexcept { useFoundAddress = shouldUse; }
    bool getUseFoundAddress() const noexcept { return useFoundAddress.load(); }
    int getSendPort() const noexcept { return sendPort.load(); }
    int getReceivePort() const noexcept { return receivePort.load(); }

    OscOlla& getLocator() noexcept { return locator; }

    /** Whether the program may point its sender at this board address. */
    static bool isAcceptableBoardAddress (const juce::String& address);

    /** A datagram the receiver read from the board (or from anyone, while a
        search waits): receiver's thread. */
    void datagramMessageReceived (const OscMessage& message, const juce::String& senderAddress) override;

private:
    void boardFound (const juce::String& boardAddress) override;
    void pingTimedOut() override;
    void send (const juce::OSCMessage& message);

    template <typename Function>
    void callListeners (Function&& callback);

    XoscReceiver receiver;
    juce::OSCSender sender;
    juce::CriticalSection sendLock; // juce::OSCSender is not safe to share between threads
    std::atomic<bool> connected{false};
    std::atomic<bool> useFoundAddress{true};
    juce::String host{"192.168.1.1"};
    std::atomic<int> sendPort{0};
    std::atomic<int> receivePort{0};
    OscOlla locator;
    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (Xosc)
};
