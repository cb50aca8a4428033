/*
 * Changes the listener list under the lock that callListeners holds throughout its callbacks, so
 * once removeListener returns no callback is still running.
 */
#include "devices/OscConnection.h"

void OscConnection::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const std::lock_guard<std::mutex> lock (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void OscConnection::removeListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const std::lock_guard<std::mutex> lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}
