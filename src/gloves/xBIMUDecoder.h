#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** Decodes the packet stream of the x-BIMU motion sensor, which reaches the
    computer byte by byte inside the x-OSC board's serial blobs.

    Packets hold big-endian int16 values and end in a checksum byte that makes
    the XOR of the whole packet zero: 'Q' (11 bytes, quaternion / 10000),
    'S' (21 bytes, gyroscope x 0.1, accelerometer and magnetometer x 0.001)
    and 'B' (4 bytes, only resynchronises). A packet with a bad checksum is
    never decoded.

    Threads: addByte on one thread (the board link's receive thread); the
    listeners are called there, under the listener lock. */
class xBIMUDecoder
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** (w, x, y, z); the array is the decoder's own and changes with the next packet. */
        virtual void quaternionReceived (xBIMUDecoder* source, const float quaternion[4]) = 0;
        /** Gyroscope x, y, z, accelerometer x, y, z, magnetometer x, y, z. */
        virtual void sensorsReceived (xBIMUDecoder* source, const float values[9]) = 0;
    };

    static constexpr int quaternionPacketSize = 11;
    static constexpr int sensorPacketSize = 21;
    static constexpr int batteryPacketSize = 4;

    xBIMUDecoder() = default;

    /** Null and duplicates are ignored. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Stores the byte and looks for a complete packet ending with it. */
    void addByte (uint8_t byte) noexcept;

    /** Looks for one complete packet ending at the newest byte. */
    void decode() noexcept;

    /** The next packet is expected at the start of the buffer. */
    void reset() noexcept;

    const float* getQuaternion() const noexcept { return quaternion.data(); }
    const float* getSensors() const noexcept { return sensors.data(); }
    int getWriteIndex() const noexcept { return writeIndex; }
    bool isSynchronised() const noexcept { return synchronised; }

private:
    bool isPacketAt (uint8_t header, int size) const noexcept;
    int16_t readInt16 (int index) const noexcept;

    template <typename Callback>
    void callListeners (Callback&& callback);

    std::array<uint8_t, 256> buffer{};
    uint8_t writeIndex = 0; // wraps from 255 to 0
    uint8_t fill = 0;       // bytes since the last decoded packet, held at 21
    bool synchronised = false;
    std::array<float, 4> quaternion{1.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, 9> sensors{};
    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (xBIMUDecoder)
};
