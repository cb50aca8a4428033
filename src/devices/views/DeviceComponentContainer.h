#pragma once

#include "devices/views/DeviceComponent.h"
#include "ui/Labels.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps one tile per device of the project, two per row, in step with the
    device manager's "DEVICEMANGER" node. A "DEVICE" node gets its tile once
    its device is in the device list ("DeviceAdded"); a node whose device does
    not come is retried every 200 ms, and after ten failed retries the user is
    told. Message thread only. */
class DeviceComponentContainer : public juce::Component, private juce::ValueTree::Listener
{
public:
    DeviceComponentContainer();
    ~DeviceComponentContainer() override;

    /** Deletes every tile and makes one for each device in the list again. */
    void rebuildTiles();

    /** Makes the node's tile unless it has one; false when its device is not (yet) in the list. */
    bool addDeviceComponent (const juce::ValueTree& deviceNode);

    int getNumTiles() const noexcept { return tiles.size(); }
    DeviceComponent* getTile (int index) const noexcept { return tiles[index]; }
    const juce::Label& getHintLabel() const noexcept { return hintLabel; }

    /** The container's height for a number of tiles: 200 px per row of two, at least one row. */
    static int heightForTiles (int numTiles) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int rowHeight = 200;
    static constexpr int maxRetries = 9;
    static constexpr int retryDelayMs = 200;

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    juce::ValueTree deviceList;
    int retryCount = 0;
    RegularLabel hintLabel;
    juce::OwnedArray<DeviceComponent> tiles;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DeviceComponentContainer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceComponentContainer)
};
