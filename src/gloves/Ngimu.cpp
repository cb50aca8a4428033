/*
 * Translates between a board's OSC messages and typed listener calls and commands. Received
 * messages are told apart by address, checked for plausibility or completeness where they are
 * decoded, and passed to the listeners under listenerLock; commands become OSC messages that leave
 * through the connection. The object is itself a listener of that connection from construction on,
 * so the destructor has to detach it before anything else is torn down. Over UDP, connect first
 * has the board redirected and only then opens the transport.
 */
#include "gloves/Ngimu.h"

#include "gloves/NgimuDiscoverer.h"
#include "gloves/NgimuListeners.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int numQuaternionValues = 4;
constexpr int numSensorValues = 9;
constexpr int numBatteryArguments = 5;

bool addressIs (const OscMessage& message, const char* address)
{
    return message.address == address;
}

/** A board's orientation is a unit quaternion; one with a non-finite part, or
    far from unit length, would turn into NaN angles and undefined conversions
    further on, so it is dropped here. */
bool isPlausibleQuaternion (const float* q)
{
    double squaredLength = 0.0;

    for (int i = 0; i < numQuaternionValues; ++i)
    {
        if (!std::isfinite (q[i]))
            return false;

        squaredLength += (double) q[i] * (double) q[i];
    }

    // The limits apply to the squared length, so lengths from about 0.71 to 1.22 pass, which
    // leaves room for rounding in the board's floats.
    return squaredLength > 0.5 && squaredLength < 1.5;
}

// Zero and negative times become 1, while any positive time, such as 0.2, is sent as given.
float ledTime (float time)
{
    return time <= 0.0f ? 1.0f : time;
}
} // namespace

float Ngimu::payloadAsFloat (const OscArgument& argument) noexcept
{
    uint32_t bits = 0;

    switch (argument.getType())
    {
        case 'f':
            return argument.getFloat();
        case 'i':
            bits = (uint32_t) argument.getInt();
            break;
        case 'r':
            bits = argument.getRgba();
            break;
        case 'm':
            bits = argument.getMidi();
            break;
        case 'c':
            // Going through uint8_t keeps a negative char from being sign-extended into the upper
            // 24 bits.
            bits = (uint8_t) argument.getChar();
            break;
        default:
            return 0.0f;
    }

    float value;
    // Copies the bits instead of converting the number: an integer argument of 1065353216
    // (0x3F800000) reads as 1.0. memcpy does this without breaking the aliasing rules.
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

// The class declares network before connection, so network already holds the moved-in value when
// the connection is built from it.
Ngimu::Ngimu (const NgimuHelpers::ConnectionSettings& settings, NgimuHelpers::BoardNetwork boardNetwork)
    : network (std::move (boardNetwork))
    , connection (std::make_shared<NgimuHelpers::Connection> (settings, network))
{
    connection->addListener (this);
}

Ngimu::~Ngimu()
{
    // The order matters. With the timer stopped no further echo uses the connection, and
    // removeListener waits for the connection's listener lock, so no callback into this object is
    // still running afterwards. Closing comes last and therefore no longer reports a state change
    // to this link or its listeners.
    stopTimer();
    connection->removeListener (this);
    connection->close();

    {
        const std::lock_guard<std::mutex> lock (listenerLock);
        listeners.clear();
    }

    connection.reset();
}

void Ngimu::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const std::lock_guard<std::mutex> lock (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

// Takes the lock that is held during callbacks, so once this returns the listener is neither being
// called nor called again.
void Ngimu::removeListener (Listener* listener)
{
    const std::lock_guard<std::mutex> lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

template <typename Callback>
void Ngimu::callListeners (Callback&& callback)
{
    // The mutex is not recursive: a callback must not add or remove listeners of this link, or it
    // would wait for itself.
    const std::lock_guard<std::mutex> lock (listenerLock);
    NgimuHelpers::callLastRegisteredFirst (listeners, callback);
}

bool Ngimu::connect()
{
    if (!connection->getSettings().isUdp())
        return connection->open();

    // A copy, which retargetGlove may change; only the receive port is carried back. That has to
    // happen before open, which works from the connection's own settings.
    auto settings = connection->getSettings();
    const bool retargeted = NgimuHelpers::retargetGlove (settings, network);
    connection->setReceivePort (settings.receivePort);

    if (retargeted)
        return connection->open();

    const auto text = "Connection error: Failed to establish a unique connection to: " + settings.toString() +
                      "\nCheck your Wifi setup";
    // The transport was not opened here, so no state change would come from it; the failure is
    // reported to the listeners directly.
    callListeners ([&] (Listener& l) { l.connectionStateChanged (0, text); });
    return false;
}

void Ngimu::disconnect()
{
    connection->close();
}

OscMessage Ngimu::sendAndWaitForReply (const OscContent& request)
{
    // Zero retries still means one try.
    return connection->sendAndWaitForReply (request, 0);
}

// Sends red, green and blue as three separate integers: 0xFFFF8000 becomes 255, 128, 0. A null
// extra leaves out the fourth argument altogether.
void Ngimu::sendLedMessage (const char* address, uint32_t argb, const float* extra)
{
    OscMessage message (address);
    message.addInt ((int32_t) ((argb >> 16) & 255));
    message.addInt ((int32_t) ((argb >> 8) & 255));
    message.addInt ((int32_t) (argb & 255));

    if (extra != nullptr)
        message.addFloat (*extra);

    connection->send (message);
}

void Ngimu::setLedColour (uint32_t argb)
{
    // The board may miss a single colour message, so it is sent three times.
    for (int i = 0; i < 3; ++i)
        sendLedMessage ("/glove/led", argb, nullptr);
}

void Ngimu::blinkLed (uint32_t argb, float time)
{
    const auto value = ledTime (time);
    sendLedMessage ("/glove/led/blink", argb, &value);
}

void Ngimu::flashLed (uint32_t argb, float rate)
{
    // A rate of 0 is sent as 0.1 and a rate of 25 as 10.
    const auto value = juce::jlimit (0.1f, 10.0f, rate);
    sendLedMessage ("/glove/led/flash", argb, &value);
}

void Ngimu::rampLed (uint32_t argb, float time)
{
    const auto value = ledTime (time);
    sendLedMessage ("/glove/led/ramp", argb, &value);
}

void Ngimu::sendHaptic (int patternId)
{
    OscMessage message ("/glove/haptic/id");
    message.addInt (patternId);
    connection->send (message);
}

void Ngimu::sendEcho()
{
    OscMessage message ("/echo");
    // The send time travels inside the message, so no list of open echoes is needed and a lost one
    // leaves nothing behind.
    message.addDouble (juce::Time::getMillisecondCounterHiRes());
    connection->send (message);
}

void Ngimu::connectionStateChanged (int state, const juce::String& message)
{
    callListeners ([&] (Listener& l) { l.connectionStateChanged (state, message); });
}

void Ngimu::oscMessageReceived (const OscMessage& message)
{
    const auto& arguments = message.arguments;

    if (addressIs (message, "/quaternion"))
    {
        // Components the message lacks keep these identity values, and arguments past the fourth
        // are ignored.
        float quaternion[numQuaternionValues] = {1.0f, 0.0f, 0.0f, 0.0f};

        for (size_t i = 0; i < arguments.size() && i < (size_t) numQuaternionValues; ++i)
            quaternion[i] = payloadAsFloat (arguments[i]);

        if (!isPlausibleQuaternion (quaternion))
            return;

        callListeners ([&] (Listener& l) { l.quaternionReceived (this, quaternion); });
    }
    else if (addressIs (message, "/sensors"))
    {
        // An incomplete report is dropped rather than padded with made-up values.
        if (arguments.size() < (size_t) numSensorValues)
            return;

        float values[numSensorValues];

        for (size_t i = 0; i < (size_t) numSensorValues; ++i)
            values[i] = payloadAsFloat (arguments[i]);

        callListeners ([&] (Listener& l) { l.sensorsReceived (this, values); });
    }
    else if (addressIs (message, "/battery"))
    {
        if (arguments.size() < (size_t) numBatteryArguments)
            return;

        NgimuBatteryStatus status;
        status.percentage = payloadAsFloat (arguments[0]);
        status.minutesRemaining = payloadAsFloat (arguments[1]);
        status.voltage = payloadAsFloat (arguments[2]);
        status.current = payloadAsFloat (arguments[3]);
        // Only this exact text counts as charging; any other fifth argument gives false.
        status.isCharging = arguments[4].getString() == "Charging";

        callListeners ([&] (Listener& l) { l.batteryReceived (this, status); });
    }
    else if (addressIs (message, "/echo"))
    {
        if (arguments.empty() || arguments[0].getType() != 'd')
            return;

        // Works because both times come from this computer's counter: sent at 5000.0 and back at
        // 5012.5 gives 12.5 ms.
        const auto roundTrip = juce::Time::getMillisecondCounterHiRes() - arguments[0].getDouble();
        callListeners ([&] (Listener& l) { l.echoReceived (this, roundTrip); });
    }
    else if (addressIs (message, "/ahoy") || addressIs (message, "/apply") || addressIs (message, "/wifi/send/ip") ||
             addressIs (message, "/wifi/send/port"))
    {
        // Answers to discovery and retargeting.
    }
    else
    {
        callListeners ([&] (Listener& l) { l.messageReceived (this, message); });
    }
}
