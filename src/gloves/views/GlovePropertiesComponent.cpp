/*
 * Builds what the glove inspector pages share and ties it to the device's node. The constructor
 * binds the header to the node's properties; addPanels and setUpConnectionInfoButton add the rest,
 * and their buttons lead to the virtual setForwards and showConnectionInfo. The destructor also
 * closes the connection window.
 */
#include "gloves/views/GlovePropertiesComponent.h"

#include "devices/DeviceIds.h"
#include "gloves/GloveMotion.h"
#include "gloves/NgimuGloveIds.h"
#include "ui/DrumHitPanelComponent.h"
#include "ui/Icons.h"
#include "ui/OrientationPanelComponent.h"
#include "ui/ZarvinLookAndFeel.h"

GloveInspectorComponent::GloveInspectorComponent (Device& glove, int leftHandIcon, int rightHandIcon)
    : deviceUniqueId (glove.getDeviceUniqueId())
    , deviceNode (glove.getTree())
{
    setIcon (Icons::get ((int) deviceNode[NgimuGloveIds::Hand] != 0 ? rightHandIcon : leftHandIcon));
    // Without an undo manager, an edit in the header goes straight into the node and cannot be
    // undone.
    nameValue = deviceNode.getPropertyAsValue (DeviceIds::UserDeviceName, nullptr);
    setNameValue (nameValue, "Device Name");
    muteValue = deviceNode.getPropertyAsValue (DeviceIds::Mute, nullptr);
    showMuteButton (muteValue);
}

GloveInspectorComponent::~GloveInspectorComponent()
{
    // Ended while the page's members still exist.
    statusRegistration.reset();
    // The safe pointer is null when the window has already gone, and deleting null does nothing.
    delete connectionInfoWindow.getComponent();
}

void GloveInspectorComponent::addPanels (std::shared_ptr<GlovePanelComponent> glovePanel,
                                         std::weak_ptr<PostureClassifier> postures)
{
    // Must come before the move below, which leaves this pointer empty.
    addAndMakeVisible (*glovePanel);
    panels.push_back (std::move (glovePanel));
    orientationPanel = addOrientationPanel (true);
    drumHitPanel = addDrumHitPanel();
    posturePanel = addPanel<PosturePanelComponent> (std::move (postures), GloveMotion::numPostures, "Posture");
    orientationPanel->getSetForwardsButton().onClick = [this] { setForwards(); };
}

void GloveInspectorComponent::setUpConnectionInfoButton (int padding)
{
    connectionInfoButton.setIcon (Icons::get (57), padding);
    connectionInfoButton.setColour (juce::TextButton::buttonColourId,
                                    findColour (ZarvinLookAndFeel::blackTintColourId));
    connectionInfoButton.onClick = [this] { showConnectionInfo(); };
    addAndMakeVisible (connectionInfoButton);
}

void GloveInspectorComponent::openConnectionInfo (std::unique_ptr<juce::Component> content)
{
    delete connectionInfoWindow.getComponent();

    // When the glove is no longer found, no window opens and the content is destroyed on return.
    if (auto glove = findGlove<Device>())
        connectionInfoWindow = DeviceWindow::show (
            *glove, "Connection Info - " + deviceNode[DeviceIds::UserDeviceName].toString(), std::move (content), true);
}
