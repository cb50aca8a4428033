#pragma once

#include "gloves/NgimuBoardNetwork.h"
#include "gloves/NgimuConnection.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <mutex>

/** One "/battery" report of the board. */
struct NgimuBatteryStatus
{
    float percentage = 0.0f;
    float minutesRemaining = 0.0f;
    float voltage = 0.0f;
    float current = 0.0f;
    bool isCharging = false;
};

/** The glove device's link to its NGIMU board: decodes the board's stream into typed
    callbacks, sends the LED and vibration commands, measures the round trip with a
    periodic "/echo", and connects (over Wi-Fi by first telling the board where to send).

    Threads: the data callbacks run on the connection's receiving thread with this
    link's listener lock held (inside the connection's lock); state changes on the
    thread that opened or closed the transport; commands may be sent from any thread;
    connect, the timer and destruction belong to the message thread. */
class Ngimu : public NgimuHelpers::Connection::Listener, private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** w, x, y, z. */
        virtual void quaternionReceived (Ngimu* source, const float* quaternion) = 0;
        /** Gyroscope, accelerometer and magnetometer, x, y, z each. */
        virtual void sensorsReceived (Ngimu* source, const float* values) = 0;
        virtual void batteryReceived (Ngimu* source, const NgimuBatteryStatus& status) = 0;
        virtual void echoReceived (Ngimu* source, double roundTripMilliseconds) = 0;
        /** Every message the link does not decode itself. */
        virtual void messageReceived (Ngimu* source, const OscMessage& message) = 0;
        /** 0 closed or failed, 1 open over UDP, 2 open over a serial port. */
        virtual void connectionStateChanged (int state, const juce::String& message) = 0;
    };

    explicit Ngimu (const NgimuHelpers::ConnectionSettings& settings,
                    NgimuHelpers::BoardNetwork network = NgimuHelpers::BoardNetwork());
    ~Ngimu() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Serial: opens the port. UDP: retargets the board to this computer (blocks for up
        to about 2 s), then listens on the port it was given. */
    bool connect();
    void disconnect();

    /** One try of 200 ms; never on the receiving thread. */
    OscMessage sendAndWaitForReply (const OscContent& request);

    // Commands; the colour is ARGB and its alpha is not sent.
    void setLedColour (uint32_t argb);
    void blinkLed (uint32_t argb, float time);
    void flashLed (uint32_t argb, float rate);
    void rampLed (uint32_t argb, float time);
    void sendHaptic (int patternId);

    /** Sends "/echo" every period (the glove uses 1000 ms) until the link is destroyed. */
    void startEchoTimer (int periodMilliseconds = 1000) { startTimer (periodMilliseconds); }
    bool isEchoTimerRunning() const noexcept { return isTimerRunning(); }

    /** Sends one "/echo" carrying the current high-resolution millisecond counter. */
    void sendEcho();

    /** The 32-bit payload of an argument read as a float, whatever its type tag (the
        board sends floats; other 32-bit types are taken bit for bit); 0 for others. */
    static float payloadAsFloat (const OscArgument& argument) noexcept;

    const NgimuHelpers::ConnectionSettings& getSettings() const noexcept { return connection->getSettings(); }
    NgimuHelpers::Connection& getConnection() noexcept { return *connection; }

    // NgimuHelpers::Connection::Listener
    void connectionStateChanged (int state, const juce::String& message) override;
    void oscMessageReceived (const OscMessage& message) override;

private:
    void timerCallback() override { sendEcho(); }

    void sendLedMessage (const char* address, uint32_t argb, const float* extra);

    template <typename Callback>
    void callListeners (Callback&& callback);

    NgimuHelpers::BoardNetwork network;
    std::shared_ptr<NgimuHelpers::Connection> connection;

    std::mutex listenerLock;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (Ngimu)
};
