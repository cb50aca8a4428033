#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** Learns the range each bend sensor moves in while the user calibrates, then maps every value to
    (value - min) / (max - min).

    Threads: process() on the device's data thread; start(), cancelStart(), getState() and
    restoreState() on the message thread; getCalibrationState() anywhere.
*/
class RangeCalibration
{
public:
    enum State : int
    {
        idle = 0,
        startRequested = 1,
        calibrating = 2,
        finished = 3
    };

    static constexpr int numChannels = 8;

    struct Channel
    {
        float scale = 1.0f;
        float offset = 0.0f;
        float min = std::numeric_limits<float>::max();
        // The smallest positive float, not the lowest: a channel that never rises above 0 keeps it.
        float max = std::numeric_limits<float>::min();
    };

    RangeCalibration() = default;

    /** Maps the values in place; a shorter array is extended to 8 entries (missing inputs count as 0),
        entries beyond the 8th are left alone. While calibrating, each channel's range widens first. */
    void process (juce::Array<float>& values);

    /** Idle or finished -> start requested; calibrating -> finished; returns the previous state. */
    int start();

    /** Start requested -> idle; returns the previous state. */
    int cancelStart();

    int getCalibrationState() const noexcept { return state.load(); }

    /** The channel table as 16 little-endian bytes per channel (scale, offset, min, max), in JUCE's
        base-64 text form. */
    juce::String getState() const;

    /** Reads a text of getState() back (missing bytes read as 0) and leaves the state finished. */
    void restoreState (const juce::String& text);

    /** offset = min, scale = 1 / (max - min); a range too small for a finite scale gives scale 0.
        Returns the scale. */
    static float finishChannel (Channel& channel) noexcept;

    Channel getChannel (int index) const;

private:
    static float map (const Channel& channel, float value) noexcept;

    std::array<Channel, numChannels> channels;
    std::atomic<int> state{idle};
    juce::SpinLock channelLock; // held only while a frame or a whole table is copied
};
