/*
 * Keeps the program's one registry object, made on first use, and answers whether a board id is in
 * either of its two lists. setMicrobits replaces both lists on the message thread and then
 * broadcasts a change. The listener set has a lock of its own, apart from the static lock that
 * guards making and deleting the object.
 */
#include "inputdevices/MicrobitManager.h"

#include "core/Utf8Text.h"

#include <atomic>

namespace
{
juce::CriticalSection instanceLock;
std::atomic<MicrobitManager*> instance{nullptr};
bool creating = false; // guarded by instanceLock

bool contains (const juce::StringArray& list, const std::string& id)
{
    // Ids come from outside the program: text that is not UTF-8 names no board.
    const auto text = Utf8Text::decode (id);
    return text && list.contains (*text, false);
}
} // namespace

MicrobitManager::~MicrobitManager()
{
    // Clears the pointer only while it still names this object; after deleteInstance it is null
    // already.
    MicrobitManager* self = this;
    instance.compare_exchange_strong (self, nullptr);
}

MicrobitManager* MicrobitManager::getInstance()
{
    if (auto* existing = instance.load())
        return existing;

    const juce::ScopedLock lock (instanceLock);

    if (auto* existing = instance.load())
        return existing;

    // The lock is re-entrant, so a call from the constructor gets this far; without the flag it
    // would make a second object.
    if (creating)
        return nullptr;

    creating = true;
    auto* made = new MicrobitManager();
    creating = false;
    instance = made;
    return made;
}

MicrobitManager* MicrobitManager::getInstanceWithoutCreating() noexcept
{
    return instance.load();
}

void MicrobitManager::deleteInstance()
{
    const juce::ScopedLock lock (instanceLock);
    // The pointer is emptied before the destructor runs, so getInstanceWithoutCreating gives null
    // meanwhile.
    delete instance.exchange (nullptr);
}

bool MicrobitManager::isConnected (const std::string& id) const
{
    return contains (connectedMicrobits, id);
}

bool MicrobitManager::isAvailable (const std::string& id) const
{
    return contains (availableMicrobits, id);
}

void MicrobitManager::setMicrobits (const juce::StringArray& connected, const juce::StringArray& available)
{
    JUCE_ASSERT_MESSAGE_THREAD;
    connectedMicrobits = connected;
    availableMicrobits = available;
    sendChangeMessage();
}

void MicrobitManager::addListener (Listener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void MicrobitManager::removeListener (Listener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    listeners.removeAllInstancesOf (listener);
}

int MicrobitManager::getNumListeners() const
{
    const juce::ScopedLock lock (listenerLock);
    return listeners.size();
}
