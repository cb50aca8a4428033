#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** Draws the 64-bit ids of mapping inputs and mapping outputs: about the
    milliseconds since 1970, and always above the generator's previous id.
    A draw takes the clock when it has moved past the previous id and the
    previous id plus one when it has not, so many ids drawn at once (a
    project's nodes, a paste) cost no waiting; the ids run ahead of the clock
    for a while and it catches up. The first id lies above the millisecond
    the program started in. Ids are not checked against those already stored. */
class UniqueIdGenerator
{
public:
    using Clock = juce::int64 (*)();

    /** The clock gives milliseconds since 1970; tests pass their own. */
    explicit UniqueIdGenerator (Clock clockToUse = &juce::Time::currentTimeMillis) noexcept;

    juce::int64 next() noexcept;

private:
    const Clock clock;
    std::atomic<juce::int64> last;
};
