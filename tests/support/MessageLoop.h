#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace zarvin::test
{

/** Runs the JUCE message loop until condition() holds or timeoutMs passes.
    Returns whether the condition held. Call on the message thread. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Runs the JUCE message loop for about the given time. */
void pumpFor (int milliseconds);

} // namespace zarvin::test
