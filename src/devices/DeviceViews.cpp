/*
 * Stores the view makers of each device family in a map keyed by the type's text.
 */
#include "devices/DeviceViews.h"

void DeviceViewRegistry::add (const juce::Identifier& deviceType, DeviceViews views)
{
    // Registering a type again replaces its earlier makers.
    byType[deviceType.toString()] = std::move (views);
}

const DeviceViews* DeviceViewRegistry::find (const juce::Identifier& deviceType) const
{
    const auto found = byType.find (deviceType.toString());
    return found != byType.end() ? &found->second : nullptr;
}
