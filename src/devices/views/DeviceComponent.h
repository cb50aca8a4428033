#pragma once

#include "ui/IconButton.h"
#include "ui/PropertiesSource.h"
#include "ui/TextBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Device;

/** The base of every device's tile in the devices panel: the editable device
    name and the mute button in a header row, the outline that marks the
    current device, the tooltip with the device's id, selection by click, the
    inspector hand-over and the right-click "Convert To..." menu.

    How a device type plugs its tile in: derive a tile from DeviceComponent
    (in the family's views/ folder), call layoutHeader() first in resized()
    and fill the area it returns, make the family's inspector page in
    createInspector(), and name the tile's maker in the family's views
    (getFamilyViews(), registered with the program's device views): the
    device's createDeviceComponent() asks for it there (the caller owns the
    result at once). The engine header only forward-declares the tile.

    The tile holds the device's node and id, never the device: the device is
    looked up in the device manager each time it is needed (getDevice), so a
    device removed, converted or reconnected while the tile is shown is never
    read after it left the list. Message thread only. */
class DeviceComponent : public juce::Component,
                        public Inspectable,
                        private juce::ValueTree::Listener,
                        public juce::SettableTooltipClient
{
public:
    explicit DeviceComponent (Device& device);
    ~DeviceComponent() override;

    /** Lays out the header row and gives the area below it. */
    juce::Rectangle<int> layoutHeader();

    /** The device this tile shows while it is still in the device list and not removed; null otherwise. */
    std::shared_ptr<Device> getDevice() const;

    /** The device with this id while it is in the device list, not removed and
        still bound to this node; null otherwise. Views of a device find it
        through this each time they need it. */
    static std::shared_ptr<Device> findLiveDevice (int deviceUniqueId, const juce::ValueTree& node);

    template <typename DeviceType>
    static std::shared_ptr<DeviceType> findLive (int deviceUniqueId, const juce::ValueTree& node)
    {
        return std::dynamic_pointer_cast<DeviceType> (findLiveDevice (deviceUniqueId, node));
    }

    const juce::ValueTree& getDeviceNode() const noexcept { return deviceNode; }
    int getDeviceUniqueId() const noexcept { return deviceUniqueId; }

    void mouseDown (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;
    void handleCommandMessage (int commandId) override;

    /** Items of the "Convert To..." sub-menu and the device types they convert to. */
    static juce::PopupMenu makeConvertMenu();
    static juce::String getConvertTarget (int menuItemId);

    TextBox& getNameBox() noexcept { return nameBox; }
    MuteButton& getMuteButton() noexcept { return muteButton; }

    static constexpr int headerTop = 5;
    static constexpr int headerHeight = 20;
    static constexpr int sideMargin = 3;

protected:
    /** An inspector page with only the device's name, for a tile whose device has gone. */
    InspectorComponent* createPlaceholderInspector();

    /** Told of every property change on the device list or its devices; empty here. */
    virtual void devicePropertyChanged (juce::ValueTree& node, const juce::Identifier& property);

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void showOwnInspector();

    TextBox nameBox;
    MuteButton muteButton;
    const int deviceUniqueId;
    juce::ValueTree deviceNode;
    juce::ValueTree deviceList;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DeviceComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceComponent)
};
