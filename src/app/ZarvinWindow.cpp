#include "app/ZarvinWindow.h"

#include "app/ShellConstants.h"
#include "platform/views/WindowSystemEvents.h"

ZarvinWindow::ZarvinWindow (juce::ApplicationCommandManager* commandManagerToUse)
    : juce::DocumentWindow (Shell::applicationName, juce::Colour (0xff999999), juce::DocumentWindow::allButtons, true)
    , commandManager (commandManagerToUse)
    , eventDelivery (this,
                     [this]
                     {
                         if (auto* peer = getPeer())
                             zarvin::platform::WindowSystemEvents::deliverWaitingEvents (peer->getNativeHandle());
                     })
{
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, 0x3fffffff, 0x3fffffff);
    // Shown at its full size at once: without a window manager a window that
    // grows after it is shown may keep painting only its first size.
    setBounds (defaultX, defaultY, defaultWidth, defaultHeight);

    if (commandManager != nullptr)
        addKeyListener (commandManager->getKeyMappings());

    setVisible (true);
}

ZarvinWindow::~ZarvinWindow()
{
    if (commandManager != nullptr)
        removeKeyListener (commandManager->getKeyMappings());

    clearContentComponent();
}

void ZarvinWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}
