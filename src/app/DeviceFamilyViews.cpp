/*
 * Fills a registry with the views of the device families, keyed by device type, and with a
 * fallback factory for feedback outputs. DeviceViewsHost runs the same function on the registry it
 * owns while it is being built, so its answers hold the full set from the start.
 */
#include "app/DeviceFamilyViews.h"

#include "devices/views/DeviceOutputComponent.h"
#include "gloves/NgimuGloveIds.h"
#include "gloves/XoscGloveIds.h"
#include "gloves/views/NgimuGloveComponent.h"
#include "gloves/views/XoscGloveComponent.h"
#include "inputdevices/ArduinoIds.h"
#include "inputdevices/LeapMotionIds.h"
#include "inputdevices/MicrobitIds.h"
#include "inputdevices/OscInterfaceIds.h"
#include "inputdevices/PhoneIds.h"
#include "inputdevices/XsensIds.h"
#include "inputdevices/views/ArduinoComponent.h"
#include "inputdevices/views/LeapMotionComponent.h"
#include "inputdevices/views/MicrobitComponent.h"
#include "inputdevices/views/OSCInterfaceComponent.h"
#include "inputdevices/views/PhoneComponent.h"
#include "inputdevices/views/XsensComponent.h"

void registerDeviceViews (DeviceViewRegistry& registry)
{
    registry.add (NgimuGloveIds::deviceType, NgimuGloveComponent::getFamilyViews());
    registry.add (XoscGloveIds::deviceType, XoscGloveComponent::getFamilyViews());
    registry.add (XsensIds::deviceType, XsensComponent::getFamilyViews());
    registry.add (OscInterfaceIds::deviceType, OSCInterfaceComponent::getFamilyViews());
    registry.add (LeapMotionIds::deviceType, LeapMotionComponent::getFamilyViews());
    registry.add (MicrobitIds::deviceType, MicrobitComponent::getFamilyViews());
    registry.add (ArduinoIds::deviceType, ArduinoComponent::getFamilyViews());
    registry.add (PhoneIds::deviceType, PhoneComponent::getFamilyViews());

    // A factory rather than a component: each call makes a new editor, and nothing is built until
    // one is asked for.
    registry.makeDefaultOutputEditor = [] { return std::make_shared<GenericDeviceOutputComponent>(); };
}

DeviceViewsHost::DeviceViewsHost()
{
    // Done in the constructor because getDeviceViews hands out a const pointer, through which no
    // views can be added later.
    registerDeviceViews (registry);
}
