/*
 * Watches the device list's tree and, at each structural change, looks up whether the device is
 * still live and its node still has a parent, calling back on the first miss.
 */
#include "devices/views/DeviceRemovalWatcher.h"

#include "devices/Device.h"
#include "devices/DeviceManager.h"
#include "devices/views/DeviceComponent.h"

DeviceRemovalWatcher::DeviceRemovalWatcher (const Device& device, std::function<void()> onGone)
    : deviceUniqueId (device.getDeviceUniqueId())
    , deviceNode (device.getTree())
    , onDeviceGone (std::move (onGone))
{
    if (auto* manager = DeviceManager::getInstanceWithoutCreating())
        deviceList = manager->getState();

    deviceList.addListener (this);
}

DeviceRemovalWatcher::~DeviceRemovalWatcher()
{
    deviceList.removeListener (this);
}

bool DeviceRemovalWatcher::isDeviceGone() const
{
    return DeviceComponent::findLiveDevice (deviceUniqueId, deviceNode) == nullptr || !deviceNode.getParent().isValid();
}

void DeviceRemovalWatcher::check()
{
    if (told || !isDeviceGone())
        return;

    // Set before the callback, so that tree changes made inside it cannot trigger a second call.
    told = true;

    if (onDeviceGone != nullptr)
        onDeviceGone();
}
