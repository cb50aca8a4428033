#include "devices/views/DeviceComponentContainer.h"
#include "devices/ThreadJobs.h"

#include "core/DialogService.h"
#include "core/ModelIds.h"
#include "devices/Device.h"
#include "devices/DeviceIds.h"
#include "devices/DeviceManager.h"
#include "ui/ZarvinLookAndFeel.h"

DeviceComponentContainer::DeviceComponentContainer()
{
    hintLabel.setText ("Add a device", juce::dontSendNotification);
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (0xfff5f5f5));
    hintLabel.setJustificationType (juce::Justification::centred);
    addChildComponent (hintLabel);

    // The manager's state keeps its listeners when it is pointed at another
    // project's node, so the registration follows every project loaded.
    if (auto* manager = DeviceManager::getInstanceWithoutCreating())
        deviceList = manager->getState();

    deviceList.addListener (this);
    rebuildTiles();
}

DeviceComponentContainer::~DeviceComponentContainer()
{
    deviceList.removeListener (this);
    tiles.clear();
}

int DeviceComponentContainer::heightForTiles (int numTiles) noexcept
{
    return juce::jmax (rowHeight, ((numTiles + 1) / 2) * rowHeight);
}

void DeviceComponentContainer::rebuildTiles()
{
    tiles.clear();

    if (auto* manager = DeviceManager::getInstanceWithoutCreating())
        deviceList = manager->getState();

    if (deviceList.isValid())
    {
        bool allMade = true;

        for (const auto& child : deviceList)
            if (child.hasType (ModelIds::DEVICE))
                allMade = addDeviceComponent (child) && allMade;

        if (allMade)
        {
            retryCount = 0;
        }
        else if (retryCount > maxRetries)
        {
            retryCount = 0;
            ThreadJobs::postToMessageThread (
                []
                {
                    DialogService::showAlert ("Device Load Error",
                                              "A device was not loaded correctly. Please restart Zarvin.",
                                              DialogService::Icon::NoIcon);
                });
        }
        else
        {
            ++retryCount;
            juce::WeakReference<DeviceComponentContainer> self (this);
            juce::Timer::callAfterDelay (retryDelayMs,
                                         [self]
                                         {
                                             if (self != nullptr)
                                                 self->rebuildTiles();
                                         });
        }
    }
    else
    {
        retryCount = 0;
    }

    const int height = heightForTiles (tiles.size());

    if (height == getHeight())
        resized();
    else
        setBounds (getX(), getY(), getWidth(), height);
}

bool DeviceComponentContainer::addDeviceComponent (const juce::ValueTree& deviceNode)
{
    for (auto* tile : tiles)
        if (tile->getDeviceNode() == deviceNode)
            return true;

    auto* manager = DeviceManager::getInstanceWithoutCreating();
    const int index = deviceNode.getParent().indexOf (deviceNode);

    if (manager == nullptr || index < 0 || index >= manager->getNumDevices())
        return false;

    auto device = manager->getDeviceAt (index);

    if (device == nullptr || device->isRemoved() || device->getTree() != deviceNode)
        return false;

    std::unique_ptr<DeviceComponent> tile (device->createDeviceComponent());

    // A device type without a tile of its own is there all the same: no retry.
    if (tile == nullptr)
        return true;

    addAndMakeVisible (tiles.add (tile.release()));
    resized();
    return true;
}

void DeviceComponentContainer::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey2ColourId));
}

void DeviceComponentContainer::resized()
{
    const int width = getWidth();
    hintLabel.setVisible (tiles.isEmpty());

    if (tiles.isEmpty())
    {
        hintLabel.setBounds (0, (getHeight() - 20) / 2, width, 20);
        return;
    }

    for (int i = 0; i < tiles.size(); ++i)
    {
        const int y = (i / 2) * rowHeight;

        if (i % 2 == 0)
            tiles[i]->setBounds (0, y, width / 2, rowHeight);
        else
            tiles[i]->setBounds (width / 2, y, width - width / 2, rowHeight);
    }
}

void DeviceComponentContainer::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node.hasType (ModelIds::DEVICE) && property == DeviceIds::DeviceAdded)
        rebuildTiles();
}

void DeviceComponentContainer::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (ModelIds::DEVICE))
        repaint();
}

void DeviceComponentContainer::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (ModelIds::DEVICE))
        rebuildTiles();
}
