#pragma once

#include "outputs/WindowsMidiPort.h"
#include "platform/MonotonicClock.h"
#include "platform/VirtualMidiDriver.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvin::test
{

/** A clock that moves only when told to; an exact wait jumps to its target. */
class ManualClock final : public zarvin::platform::MonotonicClock
{
public:
    explicit ManualClock (int64_t startMs = 1'000'000)
        : now (startMs)
    {
    }

    int64_t nowMs() const override { return now.load(); }

    bool waitUntil (int64_t targetMs, const std::function<bool()>& shouldStop) override
    {
        if (shouldStop && shouldStop())
            return false;

        auto current = now.load();

        while (current < targetMs && !now.compare_exchange_weak (current, targetMs))
        {
        }

        return true;
    }

    void set (int64_t ms) { now = ms; }
    void advance (int64_t ms) { now += ms; }

private:
    std::atomic<int64_t> now;
};

/** A clock that moves only when told to, whose exact waits hold the waiting
    thread until release() (or until the thread is told to stop): a test holds
    a port's thread this way while it moves time past queued messages. */
class HoldingClock final : public zarvin::platform::MonotonicClock
{
public:
    explicit HoldingClock (int64_t startMs = 1'000'000)
        : now (startMs)
    {
    }

    int64_t nowMs() const override { return now.load(); }

    bool waitUntil (int64_t targetMs, const std::function<bool()>& shouldStop) override
    {
        waiting = true;

        while (held.load())
        {
            if (shouldStop && shouldStop())
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        auto current = now.load();

        while (current < targetMs && !now.compare_exchange_weak (current, targetMs))
        {
        }

        return true;
    }

    void set (int64_t ms) { now = ms; }
    void release() { held = false; }

    /** Waits (real time, generously) until a thread is held in an exact wait. */
    bool waitForHeldThread (int timeoutMs = 20000) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (!waiting.load())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return true;
    }

private:
    std::atomic<int64_t> now;
    std::atomic<bool> held{true}, waiting{false};
};

/** Holds the port's thread: queues a message due 10 ms from now, which the
    thread takes and then waits for in the clock's held exact wait. */
inline bool holdPortThread (HoldingClock& clock, ScheduledMidiSender& port, const juce::MidiMessage& holder)
{
    port.addMessage (holder, (double) clock.nowMs() + 10);
    return clock.waitForHeldThread();
}

/** Waits (real time, generously) until the port has written or dropped count messages. */
inline bool waitForOutcomes (const ScheduledMidiSender& port, int64_t count, int timeoutMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (port.getNumSent() + port.getNumDropped() < count)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

/** What another program reading the virtual port sees: each message with
    the clock's time when it came out. */
class PortReader
{
public:
    struct Received
    {
        std::vector<uint8_t> bytes;
        int64_t atMs;
    };

    explicit PortReader (const zarvin::platform::MonotonicClock& clockToUse, const char* portName = "Zarvin")
        : clock (clockToUse)
        , peer (portName,
                [this] (const uint8_t* data, size_t length)
                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    received.push_back ({std::vector<uint8_t> (data, data + length), clock.nowMs()});
                })
    {
    }

    std::vector<Received> get() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return received;
    }

    std::vector<std::vector<uint8_t>> bytes() const
    {
        std::vector<std::vector<uint8_t>> result;

        for (auto& r : get())
            result.push_back (r.bytes);

        return result;
    }

    size_t size() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return received.size();
    }

    /** Waits (real time) until at least count messages arrived. */
    bool waitFor (size_t count, int timeoutMs = 20000) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (size() < count)
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return true;
    }

    zarvin::platform::VirtualMidiPeer& getPeer() { return peer; }

private:
    const zarvin::platform::MonotonicClock& clock;
    mutable std::mutex mutex;
    std::vector<Received> received;
    zarvin::platform::VirtualMidiPeer peer;
};

/** Moves a manual clock to the wake-up time of each queued message in turn
    (only while the port writes nothing), until the reader has count
    messages: every message then leaves exactly at its due time. */
inline bool deliverQueued (ManualClock& clock, ScheduledMidiSender& port, const PortReader& reader, size_t count,
                           int timeoutMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (reader.size() < count)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        double dueMs = 0.0;

        if (port.getNextDueMs (dueMs))
        {
            clock.set (std::max (clock.nowMs(), (int64_t) std::llround (dueMs) - WindowsMidiPort::wakeAheadMs));
            port.notify();
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

} // namespace zarvin::test
