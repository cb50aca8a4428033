#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class Xosc;

/** Plays the x-OSC glove's vibration: each pulse drives the board's outputs
    8 and 9, pulses 500 ms apart, so that neither the "DeviceManager" thread
    nor the message thread waits between them.

    Threads: setPulseCount from any thread; run on the "PulseTimer" thread. */
class XoscGlovePulseTimer : private juce::Thread
{
public:
    static constexpr int pulseIntervalMs = 500;
    static constexpr int firstOutput = 8;
    static constexpr int secondOutput = 9;

    explicit XoscGlovePulseTimer (Xosc& board);
    ~XoscGlovePulseTimer() override;

    /** Sets the pulses still to play and starts the thread when it is not running. */
    void setPulseCount (int count);
    int getPulseCount() const noexcept { return pulseCount.load(); }

    /** Asks the thread to stop and waits for it up to 2000 ms. */
    void stop();

    using juce::Thread::isThreadRunning;

private:
    void run() override;

    Xosc& board;
    juce::CriticalSection countLock; // makes "start or continue" and "end" one decision
    std::atomic<int32_t> pulseCount{0};
    bool playing = false;

    JUCE_DECLARE_NON_COPYABLE (XoscGlovePulseTimer)
};
