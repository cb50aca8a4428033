#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <memory>

class Device;
class DeviceComponent;
class DeviceOutputComponent;

namespace juce
{
class Component;
}

/** What the views make for the devices of one family: the engine asks for
    them through the host (EngineHost::getDeviceViews) and never makes a
    view itself. Any maker may be empty: the device then has none. */
struct DeviceViews
{
    /** The icon a device shows (it may follow the device's hand). */
    std::function<juce::Path (const Device&)> icon;
    /** The device's tile in the devices panel. */
    std::function<DeviceComponent*(Device&)> makeTile;
    /** What the canvas shows for one of the device's feedback outputs;
        null for an output the family does not show. */
    std::function<juce::Component*(Device&, const juce::Identifier& outputId, const juce::ValueTree& outputNode)>
        makeOutputSummary;
    /** Gives the device's feedback outputs their editors (at construction). */
    std::function<void (Device&)> giveOutputEditors;

    /** A tile maker that makes a Tile of a Family device. */
    template <typename Family, typename Tile>
    static std::function<DeviceComponent*(Device&)> tileOf()
    {
        return [] (Device& device) -> DeviceComponent* { return new Tile (static_cast<Family&> (device)); };
    }
};

/** The views of every device family, by DeviceType. Filled when the program
    starts, read afterwards from the message thread. */
class DeviceViewRegistry
{
public:
    void add (const juce::Identifier& deviceType, DeviceViews views);
    /** Null for a family nothing was registered for. */
    const DeviceViews* find (const juce::Identifier& deviceType) const;

    /** The editor of a feedback output whose family gave it none. */
    std::function<std::shared_ptr<DeviceOutputComponent>()> makeDefaultOutputEditor;

private:
    std::map<juce::String, DeviceViews> byType;
};
