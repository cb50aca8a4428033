#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace zarvin::test
{

/** Runs the JUCE message loop until condition() holds or timeoutMs passes.
    Returns whether the condition held. Call on the message thread. The
    default bound is generous: a loaded machine under ThreadSanitizer may be
    slow, and a condition that holds returns at once. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 20000);

/** Runs the JUCE message loop for at least the given time, and until every
    message posted before the call has been dispatched. */
void pumpFor (int milliseconds);

} // namespace zarvin::test
