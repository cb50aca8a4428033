/*
 * Gathers the descriptions of the device families in one fixed list and looks one up by its type
 * text. Each description is a function-local static, so it is built on the first call and its
 * address stays valid until the program ends. The device classes supply their own through
 * getFamily; two more are described here and get no factory.
 */
#include "devices/DeviceFamily.h"

#include "core/IconIndex.h"
#include "core/SettingsInterface.h"
#include "gloves/NgimuGlove.h"
#include "gloves/XoscGlove.h"
#include "inputdevices/Arduino.h"
#include "inputdevices/LeapMotion.h"
#include "inputdevices/Microbit.h"
#include "inputdevices/OSCInterface.h"
#include "inputdevices/PhoneController.h"
#include "inputdevices/XsensController.h"

namespace
{
// Families that projects may name but this version cannot make.
const DeviceFamily& myoFamily()
{
    static const DeviceFamily description = []
    {
        DeviceFamily family;
        family.type = "MyoDevice";
        family.listName = "Myo";
        family.kinds = {DeviceFamily::Kind{7}};
        return family;
    }();
    return description;
}

const DeviceFamily& ostrelFamily()
{
    static const DeviceFamily description = []
    {
        DeviceFamily family;
        family.type = "OstrelDevice";
        family.kinds = {{12, -1, "Ostrel", Icons::leapMotionTile}};
        family.menuSection = "Other";
        family.shownBySetting = SettingsIds::EnableOstrelDevice;
        return family;
    }();
    return description;
}
} // namespace

const std::vector<const DeviceFamily*>& DeviceFamilies::all()
{
    static const std::vector<const DeviceFamily*> families{
        &NgimuGlove::getFamily(),
        &XoscGlove::getFamily(),
        &PhoneController::getFamily(),
        &LeapMotion::getFamily(),
        &OSCInterface::getFamily(),
        &XsensController::getFamily(),
        &ostrelFamily(),
        &Arduino::getFamily(),
        &Microbit::getFamily(),
        &myoFamily(),
    };
    return families;
}

const DeviceFamily* DeviceFamilies::find (const juce::String& type)
{
    // Takes the first family whose type text matches exactly, case included. Callers must expect
    // null for a type that is not listed, and must not delete the result, which belongs to static
    // data.
    for (const auto* family : all())
        if (family->type.toString() == type)
            return family;

    return nullptr;
}
