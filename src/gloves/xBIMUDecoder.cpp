/*
 * Finds packets in a byte stream by testing, after each byte, whether the newest bytes form a
 * whole one. addByte stores the byte and calls decode(), which tries the three packet kinds
 * through isPacketAt. A quaternion or sensor packet updates the stored values and calls the
 * listeners, and a match of any kind ends in reset(), so the next packet starts at index 0.
 */
#include "gloves/xBIMUDecoder.h"

void xBIMUDecoder::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock lock (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void xBIMUDecoder::removeListener (Listener* listener)
{
    // Waits for a callback running on another thread, so that thread no longer uses the listener
    // once this returns.
    const juce::ScopedLock lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void xBIMUDecoder::addByte (uint8_t byte) noexcept
{
    buffer[writeIndex] = byte;
    ++writeIndex;

    // The longest packet has 21 bytes, so a 22nd byte without a decoded packet means the start was
    // missed. Headers are then looked for relative to the newest byte instead of at index 0.
    if (++fill > sensorPacketSize)
    {
        fill = sensorPacketSize;
        synchronised = false;
    }

    decode();
}

void xBIMUDecoder::reset() noexcept
{
    writeIndex = 0;
    fill = 0;
    synchronised = true;
}

bool xBIMUDecoder::isPacketAt (uint8_t header, int size) const noexcept
{
    const int end = writeIndex;
    if (end < size)
        return false;

    const int start = end - size;
    if (buffer[(size_t) (synchronised ? 0 : start)] != header)
        return false;

    uint8_t sum = 0;
    for (int i = start; i < end; ++i)
        sum ^= buffer[(size_t) i];

    return sum == 0;
}

int16_t xBIMUDecoder::readInt16 (int index) const noexcept
{
    return (int16_t) (uint16_t) ((buffer[(size_t) index] << 8) | buffer[(size_t) index + 1]);
}

template <typename Callback>
void xBIMUDecoder::callListeners (Callback&& callback)
{
    // Last registered first.
    const juce::ScopedLock lock (listenerLock);
    // Counting down lets a listener remove itself during its callback without another being
    // skipped; the lock is re-entrant.
    for (int i = listeners.size(); --i >= 0;)
        callback (*listeners.getUnchecked (i));
}

void xBIMUDecoder::decode() noexcept
{
    const int end = writeIndex;

    if (isPacketAt ('Q', quaternionPacketSize))
    {
        // With end = 11 the values start at bytes 1, 3, 5 and 7, and a raw 5000 becomes 0.5.
        for (int k = 0; k < 4; ++k)
            quaternion[(size_t) k] = (float) readInt16 (end - 10 + 2 * k) / 10000.0f;

        callListeners ([this] (Listener& l) { l.quaternionReceived (this, quaternion.data()); });
        reset();
    }
    else if (isPacketAt ('S', sensorPacketSize))
    {
        // With end = 21 the values start at bytes 1, 3 and so on up to 17. A raw 250 becomes 25
        // among the first three and 0.25 among the other six.
        for (int k = 0; k < 9; ++k)
            sensors[(size_t) k] = (float) (readInt16 (end - 20 + 2 * k) * (k < 3 ? 0.1 : 0.001));

        callListeners ([this] (Listener& l) { l.sensorsReceived (this, sensors.data()); });
        reset();
    }
    else if (isPacketAt ('B', batteryPacketSize))
    {
        reset();
    }
}
