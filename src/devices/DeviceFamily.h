#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

class Device;

/** One family of input devices as the program knows it: the DeviceType its
    nodes carry, the names it shows where, how its device is made, and how the
    add-device and convert menus offer it. Each family describes itself beside
    its device class; DeviceFamilies::all() lists them. The names differ by
    place because projects, tests and users know each one as it is. */
struct DeviceFamily
{
    using Factory = std::function<std::shared_ptr<Device> (const juce::ValueTree& deviceNode)>;

    /** One kind of device the family adds: the number the add-device menu
        answers with, the Hand its node gets (-1: none) and, when the menu
        offers it, the item's text and icon (an Icons index). */
    struct Kind
    {
        int number = 0;
        int hand = -1;
        juce::String menuText;
        int menuIcon = -1;
    };

    juce::Identifier type;
    /** What the device list calls the type (messages, preset device names);
        empty: none ("NAME-ERROR"). */
    juce::String listName;
    /** Makes the device of a node; empty for a family this version cannot make. */
    Factory make;
    std::vector<Kind> kinds;
    /** The add-device menu section headed before the family's items; empty:
        they continue the section before. */
    juce::String menuSection;
    /** The setting that must be 1 for the add-device menu to offer the
        family; empty: always offered. */
    juce::Identifier shownBySetting;
    /** The family's item number in the convert menu, which lists items by
        number (0: devices do not convert to it), and its text there. */
    int convertItem = 0;
    juce::String convertName;

    /** The factory of a family whose device class is made from its node. */
    template <typename DeviceClass>
    static Factory factoryOf()
    {
        return [] (const juce::ValueTree& node) -> std::shared_ptr<Device>
        { return std::make_shared<DeviceClass> (node); };
    }
};

/** The one list of device families (defined with the families it names, in
    inputdevices/DeviceFamilies.cpp). */
namespace DeviceFamilies
{
/** Every family, in the order the add-device menu offers them. */
const std::vector<const DeviceFamily*>& all();

/** The family of a DeviceType text (compared exactly); null for none. */
const DeviceFamily* find (const juce::String& type);

/** Gives the device manager the family's factory (DeviceManager::registerDeviceType). */
void registerFactory (const DeviceFamily& family);
} // namespace DeviceFamilies
