#include "devices/views/DeviceWindow.h"
#include "devices/ThreadJobs.h"

#include "devices/Device.h"
#include "devices/DeviceManager.h"
#include "devices/views/DeviceComponent.h"

DeviceWindow::DeviceWindow (Device& shownDevice, const juce::String& title)
    : juce::DialogWindow (title, juce::Colour (backgroundColour), true, true)
    , device (shownDevice.shared_from_this())
    , deviceUniqueId (shownDevice.getDeviceUniqueId())
    , deviceNode (shownDevice.getTree())
{
    if (auto* manager = DeviceManager::getInstanceWithoutCreating())
        deviceList = manager->getState();

    deviceList.addListener (this);
}

DeviceWindow::~DeviceWindow()
{
    deviceList.removeListener (this);
    clearContentComponent();
}

DeviceWindow* DeviceWindow::show (Device& device, const juce::String& title, std::unique_ptr<juce::Component> content,
                                  bool resizable)
{
    auto* window = new DeviceWindow (device, title);
    window->setUsingNativeTitleBar (true);
    window->setContentOwned (content.release(), true);
    window->setResizable (resizable, false);
    window->centreWithSize (window->getWidth(), window->getHeight());
    window->setVisible (true);
    window->toFront (true);
    return window;
}

void DeviceWindow::closeButtonPressed()
{
    closeSoon();
}

bool DeviceWindow::escapeKeyPressed()
{
    closeSoon();
    return true;
}

void DeviceWindow::checkDeviceStillThere()
{
    if (DeviceComponent::findLiveDevice (deviceUniqueId, deviceNode) == nullptr || !deviceNode.getParent().isValid())
        closeSoon();
}

void DeviceWindow::closeSoon()
{
    if (closing)
        return;

    // Deleted from the message loop, never from inside one of its own callbacks.
    closing = true;
    setVisible (false);
    juce::Component::SafePointer<DeviceWindow> self (this);
    ThreadJobs::postToMessageThread ([self] { delete self.getComponent(); });
}
