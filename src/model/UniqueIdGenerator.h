#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** Draws the 64-bit ids of mapping inputs and mapping outputs: milliseconds
    since 1970, never equal to the generator's previous id (it waits for the
    clock to move on). The first id also differs from the millisecond the
    program started in. Ids are not checked against those already stored. */
class UniqueIdGenerator
{
public:
    UniqueIdGenerator() noexcept;

    juce::int64 next() noexcept;

private:
    std::atomic<juce::int64> last;
};
