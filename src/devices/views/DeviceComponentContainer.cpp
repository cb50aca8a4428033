/*
 * Shows the device list as a two-column grid of tiles, or a clickable hint when there is none. The
 * tiles object pairs device nodes with tiles through the two functions given to it, and its
 * onChanged leads to tilesChanged(), which gathers the existing tiles and sets the container's
 * height. A tile for a newly added device is made when the node's DeviceAdded property changes,
 * not when the node appears.
 */
#include "devices/views/DeviceComponentContainer.h"

#include "core/ModelIds.h"
#include "devices/Device.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "ui/ZarvinLookAndFeel.h"

DeviceComponentContainer::DeviceComponentContainer()
    : tiles ([] (const juce::ValueTree& child) { return child.hasType (ModelIds::DEVICE); },
             [this] (const juce::ValueTree& child) -> std::unique_ptr<DeviceComponent>
             {
                 // The node names its device by id: nodes without a device
                 // (a type this program cannot make) take no one's place.
                 const auto device =
                     DeviceComponent::findLiveDevice ((int) child.getProperty (DeviceIds::DeviceUniqueId, 0), child);

                 if (device == nullptr)
                     return {};

                 std::unique_ptr<DeviceComponent> tile (device->createDeviceComponent());

                 if (tile != nullptr)
                     addAndMakeVisible (*tile); // ~Component takes it off again

                 return tile;
             })
{
    hintLabel.setText ("Add a device", juce::dontSendNotification);
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (0xfff5f5f5));
    hintLabel.setJustificationType (juce::Justification::centred);
    hintLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    hintLabel.addMouseListener (this, false);
    addChildComponent (hintLabel);

    if (auto* manager = DeviceManager::getInstanceWithoutCreating())
        deviceList = manager->getState();

    deviceList.addListener (this);
    // Set before setNode(), so that a change reported while the tiles are first filled already
    // leads to a layout.
    tiles.onChanged = [this] { tilesChanged(); };
    tiles.setNode (deviceList);
}

DeviceComponentContainer::~DeviceComponentContainer()
{
    deviceList.removeListener (this);
    hintLabel.removeMouseListener (this);
    // Cleared before the tiles go, so removing them cannot start a layout in a container that is
    // being destroyed.
    tiles.onChanged = nullptr;
    tiles.clear();
}

int DeviceComponentContainer::heightForTiles (int numTiles) noexcept
{
    // Rounds up to whole rows: 3 tiles give (3 + 1) / 2 = 2 rows. No tiles still give one row,
    // which leaves room for the hint.
    return juce::jmax (rowHeight, ((numTiles + 1) / 2) * rowHeight);
}

bool DeviceComponentContainer::addDeviceComponent (const juce::ValueTree& deviceNode)
{
    // An existing tile is kept, so a repeated DeviceAdded change does not replace it.
    if (tiles.getObjectFor (deviceNode) != nullptr)
        return true;

    return tiles.remake (deviceNode) != nullptr;
}

void DeviceComponentContainer::tilesChanged()
{
    shownTiles.clearQuick();

    // A node without a device has a null entry; skipping it closes the gap in the grid.
    for (auto* tile : tiles)
        if (tile != nullptr)
            shownTiles.add (tile);

    const int height = heightForTiles (shownTiles.size());

    // setBounds() calls resized() only when the size changes, so at an unchanged height the new
    // tiles must be laid out directly.
    if (height == getHeight())
        resized();
    else
        setBounds (getX(), getY(), getWidth(), height);

    repaint();
}

void DeviceComponentContainer::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey2ColourId));
}

void DeviceComponentContainer::resized()
{
    const int width = getWidth();
    hintLabel.setVisible (shownTiles.isEmpty());

    if (shownTiles.isEmpty())
    {
        hintLabel.setBounds (0, (getHeight() - 20) / 2, width, 20);
        return;
    }

    for (int i = 0; i < shownTiles.size(); ++i)
    {
        // Tiles run left to right, then down: index 3 lands in row 1, right column. The right
        // column takes the odd pixel, so a width of 301 splits into 150 and 151.
        const int y = (i / 2) * rowHeight;

        if (i % 2 == 0)
            shownTiles[i]->setBounds (0, y, width / 2, rowHeight);
        else
            shownTiles[i]->setBounds (width / 2, y, width - width / 2, rowHeight);
    }
}

void DeviceComponentContainer::mouseUp (const juce::MouseEvent& event)
{
    // The container also receives its own mouse events here, hence the test for the label; a drag
    // that ends on the hint is not a click.
    if (event.eventComponent == &hintLabel && hintLabel.isVisible() && !event.mouseWasDraggedSinceMouseDown() &&
        onHintClicked)
        onHintClicked();
}

void DeviceComponentContainer::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The parent test limits this to direct children of the list, leaving out nodes nested deeper.
    if (property == DeviceIds::DeviceAdded && node.getParent() == deviceList)
        addDeviceComponent (node);
}

void DeviceComponentContainer::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == deviceList && child.hasType (ModelIds::DEVICE))
        repaint(); // the tile comes with "DeviceAdded"
}
