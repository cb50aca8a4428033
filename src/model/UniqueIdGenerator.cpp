#include "model/UniqueIdGenerator.h"

UniqueIdGenerator::UniqueIdGenerator() noexcept
    : last (juce::Time::currentTimeMillis())
{
}

juce::int64 UniqueIdGenerator::next() noexcept
{
    auto id = juce::Time::currentTimeMillis();

    while (id == last.load())
        id = juce::Time::currentTimeMillis();

    last = id;
    return id;
}
