#pragma once

#include <juce_core/juce_core.h>

namespace NgimuHelpers
{

/** Calls every listener, last registered first. The count is read again after each
    call, so a listener may remove itself (or others) without one being skipped. */
template <typename ListenerType, typename Callback>
void callLastRegisteredFirst (const juce::Array<ListenerType*>& listeners, Callback&& callback)
{
    for (int i = listeners.size() - 1; i >= 0; i = juce::jmin (i, listeners.size()) - 1)
        callback (*listeners.getUnchecked (i));
}

} // namespace NgimuHelpers
