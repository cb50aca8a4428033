/*
 * Opens windows and call-out boxes tied to one device and closes them when it leaves the list. A
 * DeviceRemovalWatcher triggers both: the window goes through closeSoon, as do its close button
 * and the Escape key, and the call-out is dismissed by a helper object.
 */
#include "devices/views/DeviceWindow.h"
#include "devices/ThreadJobs.h"

#include "devices/Device.h"

namespace
{
/** Dismisses a call-out box when its device leaves the list; deletes itself with the box. */
class CallOutCloser : private juce::ComponentListener
{
public:
    CallOutCloser (Device& device, juce::CallOutBox& shownBox)
        : box (&shownBox)
        , watcher (device,
                   [this]
                   {
                       // The box may already be gone, in which case the SafePointer gives null.
                       if (auto* b = box.getComponent())
                           b->dismiss();
                   })
    {
        shownBox.addComponentListener (this);
    }

private:
    void componentBeingDeleted (juce::Component& component) override
    {
        // The listener has to come off before the object it points to is freed.
        component.removeComponentListener (this);
        delete this;
    }

    juce::Component::SafePointer<juce::CallOutBox> box;
    DeviceRemovalWatcher watcher;
};
} // namespace

DeviceWindow::DeviceWindow (Device& shownDevice, const juce::String& title)
    : juce::DialogWindow (title, juce::Colour (backgroundColour), true, true)
    , device (shownDevice.shared_from_this())
    , watcher (shownDevice, [this] { closeSoon(); })
{
}

DeviceWindow::~DeviceWindow()
{
    // The content goes while the device member still holds its device; left to the base class
    // destructor, it would outlive that reference.
    clearContentComponent();
}

DeviceWindow* DeviceWindow::show (Device& device, const juce::String& title, std::unique_ptr<juce::Component> content,
                                  bool resizable)
{
    auto* window = new DeviceWindow (device, title);
    window->setUsingNativeTitleBar (true);
    // The window takes its size from the content here, so the content needs its size beforehand;
    // centring then reuses that size.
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

juce::CallOutBox& DeviceWindow::launchCallOut (Device& device, std::unique_ptr<juce::Component> content,
                                               juce::Rectangle<int> screenArea)
{
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), screenArea, nullptr);
    new CallOutCloser (device, box);
    return box;
}

void DeviceWindow::closeSoon()
{
    if (closing)
        return;

    // Deleted from the message loop, never from inside one of its own callbacks.
    closing = true;
    setVisible (false);
    // If something else deletes the window first, the pointer becomes null and the posted delete
    // does nothing.
    juce::Component::SafePointer<DeviceWindow> self (this);
    ThreadJobs::postToMessageThread ([self] { delete self.getComponent(); });
}
