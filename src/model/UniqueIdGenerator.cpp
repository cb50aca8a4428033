/*
 * Lock-free id drawing: an exchange that fails reloads previous, so the next try lands above
 * whatever another thread just stored.
 */
#include "model/UniqueIdGenerator.h"

UniqueIdGenerator::UniqueIdGenerator (Clock clockToUse) noexcept
    : clock (clockToUse)
    , last (clock())
{
}

juce::int64 UniqueIdGenerator::next() noexcept
{
    const auto now = clock();
    auto previous = last.load();
    juce::int64 id;

    // With last at 1000, a clock reading of 1000 gives 1001 and one of 1500 gives 1500.
    do
        id = juce::jmax (now, previous + 1);
    while (!last.compare_exchange_weak (previous, id));

    return id;
}
