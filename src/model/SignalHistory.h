#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

/** The last 300 range-mapped Movement values of the current mapping input,
    drawn by the mapping-input editor. One program-wide instance
    (getInstance). The history itself is message-thread only; values from
    other threads arrive through post. */
class SignalHistory
{
public:
    static constexpr int size = 300;

    static SignalHistory& getInstance() noexcept;

    /** Message thread: stores the value at the write index and moves the index on, wrapping at size. */
    void push (float value) noexcept;

    /** Message thread: sets every value to 0 and drops the values posted but not yet taken; the
        write index stays. */
    void clear() noexcept;

    float getValue (int index) const noexcept;
    int getWriteIndex() const noexcept { return writeIndex; }

    /** Any thread: queues a value for the program-wide history. However many
        values arrive, at most one message is waiting on the message thread to
        take them; the graph reads the history on its own timer. Only the
        newest `size` queued values are kept. */
    static void post (float value);

    /** Any thread: messages posted to take queued values that have not run yet (0 or 1). */
    int getNumPendingPosts() const noexcept { return pendingPosts.load(); }

private:
    /** Message thread: pushes the queued values, oldest first. */
    void takePosted() noexcept;

    int writeIndex = 0;
    std::array<float, size> values{};

    // From the posting threads to the message thread.
    std::mutex postedLock;
    std::array<float, size> posted{};
    int postedStart = 0, postedCount = 0;
    std::atomic<int> pendingPosts{0};
};
