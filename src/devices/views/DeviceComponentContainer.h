#pragma once

#include "core/TreeObjectList.h"
#include "devices/views/DeviceComponent.h"
#include "ui/Labels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Keeps one tile per device of the project, two per row, in step with the
    device manager's "DEVICEMANGER" node. A "DEVICE" node gets its tile once
    its device is in the device list ("DeviceAdded"), found by its
    DeviceUniqueId; a node whose type makes no device gets none and hides
    nothing. Tiles come and go one at a time with their nodes: nothing
    rebuilds the others. Message thread only. */
class DeviceComponentContainer : public juce::Component, private juce::ValueTree::Listener
{
public:
    DeviceComponentContainer();
    ~DeviceComponentContainer() override;

    /** Makes the node's tile unless it has one; false when its device is not (yet) in the list. */
    bool addDeviceComponent (const juce::ValueTree& deviceNode);

    /** The tiles shown, in the order of their nodes. */
    int getNumTiles() const noexcept { return shownTiles.size(); }
    DeviceComponent* getTile (int index) const noexcept { return shownTiles[index]; }
    /** The tile of a node; null when it has none. */
    DeviceComponent* getTileFor (const juce::ValueTree& deviceNode) const { return tiles.getObjectFor (deviceNode); }
    juce::Label& getHintLabel() noexcept { return hintLabel; }

    /** Called when the user clicks the "Add a device" hint. */
    std::function<void()> onHintClicked;

    /** The container's height for a number of tiles: 200 px per row of two, at least one row. */
    static int heightForTiles (int numTiles) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;

    static constexpr int rowHeight = 200;

private:
    void tilesChanged();

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    juce::ValueTree deviceList;
    RegularLabel hintLabel;
    juce::Array<DeviceComponent*> shownTiles;
    // Last: its tiles go before the members their layout uses.
    TreeObjectList<DeviceComponent> tiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceComponentContainer)
};
