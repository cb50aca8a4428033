#pragma once

#include "ui/Icons.h"

#include <functional>

class Device;

namespace DeviceIcons
{
/** A device family's icon that is one entry of the icon table, whatever the
    device's state (DeviceViews::icon). */
inline std::function<juce::Path (const Device&)> fixed (int iconIndex)
{
    return [iconIndex] (const Device&) { return Icons::get (iconIndex); };
}
} // namespace DeviceIcons
