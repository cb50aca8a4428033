/*
 * Keeps one process-wide list of OSC destinations as a ValueTree read from the settings, and
 * writes the whole tree back when a property changes or a child is added or removed. The object
 * listens to its own tree, so an editor that changes a node directly is saved by the same path as
 * addDestination. Lookups return ValueTree handles that share the stored node, so setting a
 * property on a result changes the list.
 */
#include "outputs/OscDestinationManager.h"

#include "core/SettingsInterface.h"
#include "outputs/OutputIds.h"

namespace
{
// Guards only the pointer; the tree inside the instance is used after the lock has been released.
juce::CriticalSection instanceLock;
OscDestinationManager* instance = nullptr;
} // namespace

OscDestinationManager* OscDestinationManager::getInstance()
{
    const juce::ScopedLock lock (instanceLock);

    if (instance == nullptr)
        instance = new OscDestinationManager (SettingsInterface::getInstance());

    return instance;
}

OscDestinationManager* OscDestinationManager::getInstanceWithoutCreating()
{
    const juce::ScopedLock lock (instanceLock);
    return instance;
}

void OscDestinationManager::deleteInstance()
{
    const juce::ScopedLock lock (instanceLock);
    delete instance;
    instance = nullptr;
}

OscDestinationManager::OscDestinationManager (SettingsInterface* settingsToUse)
    : settings (settingsToUse)
{
    if (settings != nullptr)
        tree = settings->getTreeValue (SettingsIds::OscDestinationList);

    if (!tree.isValid())
        tree = juce::ValueTree (OutputIds::OSCDESTINATIONLIST);

    // Listening starts after a fallback list has been made, so making it saves nothing; the first
    // edit does.
    tree.addListener (this);
}

OscDestinationManager::~OscDestinationManager()
{
    tree.removeListener (this);
}

juce::ValueTree OscDestinationManager::addDestination()
{
    // The properties are set before the node joins the tree, so one save covers them together.
    juce::ValueTree destination (OutputIds::OSCDESTINATION);
    destination.setProperty (OutputIds::Name, "Destination", nullptr);
    destination.setProperty (OutputIds::IPAddress, "127.0.0.1", nullptr);
    destination.setProperty (OutputIds::Port, 9000, nullptr);
    destination.setProperty (OutputIds::UniqueId, juce::Uuid().toString(), nullptr);
    tree.appendChild (destination, nullptr); // saved by the listener
    return destination;
}

// The first match wins, and an unknown id gives an invalid tree.
juce::ValueTree OscDestinationManager::getDestination (const juce::String& uniqueId) const
{
    for (const auto& destination : tree)
        if (destination.getProperty (OutputIds::UniqueId).toString() == uniqueId)
            return destination;

    return {};
}

juce::String OscDestinationManager::getDestinationName (const juce::String& uniqueId) const
{
    const auto destination = getDestination (uniqueId);
    return destination.isValid() ? destination.getProperty (OutputIds::Name).toString()
                                 : juce::String ("Missing OSC Destination");
}

juce::ValueTree OscDestinationManager::getDestinationAt (int index) const
{
    return tree.getChild (index);
}

void OscDestinationManager::save()
{
    if (settings != nullptr)
        settings->setTreeValue (SettingsIds::OscDestinationList, tree);
}
