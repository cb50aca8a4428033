/*
 * Passes a family's type text, list name and factory to DeviceManager.
 */
#include "devices/DeviceFamily.h"

#include "devices/DeviceManager.h"

void DeviceFamilies::registerFactory (const DeviceFamily& family)
{
    DeviceManager::registerDeviceType (family.type.toString(), family.listName, family.make);
}
