/*
 * Builds the inspector page of one micro:bit and keeps it in step with the device. The name, mute
 * state, model and chosen board are bound straight to properties of the device's node, without an
 * undo manager, so an edit here and a change made elsewhere in the tree reach each other. Live
 * input takes a separate path: the constructor subscribes to four inputs, and the callbacks pass
 * them on to the orientation and drum-hit panels. Actions that need the device itself look it up
 * by id and node at that moment and do nothing when it is not found.
 */
#include "inputdevices/views/MicrobitPropertiesComponent.h"

#include "core/HelpText.h"
#include "devices/DeviceIds.h"
#include "devices/views/DeviceComponent.h"
#include "devices/views/DeviceWindow.h"
#include "diagnostics/views/ConnectionAnalysisComponent.h"
#include "inputdevices/Microbit.h"
#include "inputdevices/MicrobitIds.h"
#include "inputdevices/views/MicrobitPanelComponent.h"
#include "ui/DrumHitPanelComponent.h"
#include "ui/Icons.h"
#include "ui/OrientationPanelComponent.h"
#include "ui/ZarvinLookAndFeel.h"

MicrobitInspectorComponent::MicrobitInspectorComponent (Microbit& device)
    : DeviceInputMessageThreadReceiver (device)
    , deviceUniqueId (device.getDeviceUniqueId())
    , deviceNode (device.getTree())
    , selector (device)
{
    boardPanel = addPanel<MicrobitPanelComponent> (device);
    orientationPanel = addOrientationPanel (true);
    drumHitPanel = addPanel<DrumHitPanelComponent> (false, false, true, true);

    setIcon (Icons::get (Icons::microbit));
    nameValue = deviceNode.getPropertyAsValue (DeviceIds::UserDeviceName, nullptr);
    setNameValue (nameValue, "Device Name");
    muteValue = deviceNode.getPropertyAsValue (DeviceIds::Mute, nullptr);
    showMuteButton (muteValue);

    // The handler captures only the page and looks the device up when clicked, because the
    // constructor's reference may no longer be valid by then.
    orientationPanel->getSetForwardsButton().onClick = [this]
    {
        if (auto d = DeviceComponent::findLive<Microbit> (deviceUniqueId, deviceNode))
            d->setForwards();
    };

    connectionInfoButton.setIcon (Icons::get (Icons::loading), 3);
    connectionInfoButton.setColour (juce::TextButton::buttonColourId,
                                    findColour (ZarvinLookAndFeel::blackTintColourId));
    connectionInfoButton.setTooltip (HelpText::getText (4));
    connectionInfoButton.onClick = [this] { showConnectionInfo(); };
    addAndMakeVisible (connectionInfoButton);

    // The item ids 1 and 2 are the numbers stored in the MicrobitModel property through the
    // binding below, so renumbering the items would change the meaning of stored values.
    modelBox.addItem ("Micro:bit V1", 1);
    modelBox.addItem ("Micro:bit V2", 2);
    selector.bindValue (deviceNode.getPropertyAsValue (MicrobitIds::ConnectedMicrobitId, nullptr));
    selector.setLightStyle();
    addAndMakeVisible (selector);
    modelBox.getSelectedIdAsValue().referTo (deviceNode.getPropertyAsValue (MicrobitIds::MicrobitModel, nullptr));
    modelBox.setLightStyle();
    addAndMakeVisible (modelBox);

    for (auto* label : {&modelLabel, &deviceLabel})
    {
        label->setColour (juce::Label::textColourId, findColour (ZarvinLookAndFeel::grey2ColourId));
        label->setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (*label);
    }
    modelLabel.setText ("Model:", juce::dontSendNotification);
    deviceLabel.setText ("Device:", juce::dontSendNotification);

    for (const auto& input : {MicrobitIds::Pitch, MicrobitIds::Roll, MicrobitIds::Yaw, MicrobitIds::DrumHit})
        listenToInput (input);

    // Listening starts once the panels exist, since the input callbacks use orientationPanel and
    // drumHitPanel without a null check.
    startListening();
}

MicrobitInspectorComponent::~MicrobitInspectorComponent()
{
    // The SafePointer is null if the window has already been deleted, and deleting null does
    // nothing.
    delete connectionInfoWindow.getComponent();
}

void MicrobitInspectorComponent::showConnectionInfo()
{
    // The old window goes before the lookup, so none stays open when the device is not found.
    delete connectionInfoWindow.getComponent();

    if (auto device = DeviceComponent::findLive<Microbit> (deviceUniqueId, deviceNode))
        connectionInfoWindow =
            DeviceWindow::show (*device, "Micro:bit Connection Info",
                                std::make_unique<ConnectionAnalysisComponent> (device->getConnectionAnalyser()), true);
}

void MicrobitInspectorComponent::resizeHeader (juce::Rectangle<int> area)
{
    const int h = area.getHeight();

    // The right-hand group takes its space first and the model controls share what is left. A 400
    // x 30 header gives 30 to the button, 10 to the gap, 80 to the selector and 100 to its label;
    // of the remaining 180, the model label takes 45 and its box 100. At a width of 200 the device
    // label gets the last 80 and the model controls get none.
    connectionInfoButton.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), h)));
    area.removeFromRight (juce::jmin (area.getWidth(), 10));
    selector.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 80)).reduced (1));
    deviceLabel.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 100)));

    modelLabel.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), 45)));
    modelBox.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), 100)).reduced (1));
}

void MicrobitInspectorComponent::movementInputChanged (const juce::String& inputId, float value)
{
    if (inputId == MicrobitIds::Pitch.toString())
        orientationPanel->setPitch (value);
    else if (inputId == MicrobitIds::Yaw.toString())
        orientationPanel->setYaw (value);
    else if (inputId == MicrobitIds::Roll.toString())
        orientationPanel->setRoll (value);
}

// The strength is ignored: a weak and a strong hit show alike.
void MicrobitInspectorComponent::eventInputTriggered (const juce::String& inputId, float)
{
    if (inputId == MicrobitIds::DrumHit.toString())
        drumHitPanel->showHit2();
}
