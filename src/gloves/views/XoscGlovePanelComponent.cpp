/*
 * Connects the shared glove panel to an x-OSC glove for either hand. The panel holds only the
 * device's id and tree node, and each action on the glove looks it up through getGlove(), so the
 * panel does not keep the glove alive and such an action does nothing once the glove is gone.
 * Readings come in through setters, while clicks go out to the glove, its board or its tree node.
 */
#include "gloves/views/XoscGlovePanelComponent.h"

#include "devices/views/DeviceComponent.h"
#include "devices/views/DeviceWindow.h"
#include "gloves/XoscGlove.h"
#include "gloves/XoscGloveIds.h"
#include "gloves/views/XoscGloveDataRateComponent.h"

namespace
{
using Column = GlovePanelComponent::Column;

const GlovePanelComponent::Layout xoscLayout{
    // Left hand
    {{{{0.11f, 0.45f, -25.0f},
       {0.22f, 0.22f, -15.0f},
       {0.27f, 0.5f, -15.0f},
       {0.37f, 0.14f, -5.0f},
       {0.39f, 0.44f, -5.0f},
       {0.52f, 0.16f, -2.0f},
       {0.525f, 0.42f, -2.0f},
       {0.78f, 0.72f, 32.0f}}},
     0.61f,
     {Column::connection, Column::calibrate, Column::indicator, Column::vibration},
     16},
    // Right hand
    {{{{0.855f, 0.45f, 25.0f},
       {0.745f, 0.22f, 15.0f},
       {0.695f, 0.5f, 15.0f},
       {0.595f, 0.14f, 5.0f},
       {0.575f, 0.44f, 5.0f},
       {0.445f, 0.16f, 2.0f},
       {0.44f, 0.42f, 2.0f},
       {0.155f, 0.72f, -30.0f}}},
     0.31499999985098837f,
     {Column::connection, Column::indicator, Column::vibration, Column::calibrate},
     17},
    0.8f,
    0.25f,
    true,
    4,
    0};
} // namespace

const GlovePanelComponent::Layout& XoscGlovePanelComponent::getXoscLayout()
{
    return xoscLayout;
}

XoscGlovePanelComponent::XoscGlovePanelComponent (XoscGlove& glove, int hand)
    : GlovePanelComponent (xoscLayout, hand)
    , deviceUniqueId (glove.getDeviceUniqueId())
    , deviceNode (glove.getTree())
{
    // Starting colour, shown until the inspector's refresh sets the glove's own.
    setLedColour (juce::Colour (0xff008000));

    // The button also shows whether the glove is connected, not only the quality the inspector sets.
    getConnectionButton().getConnectionStateValue().referTo (glove.getConnectionState());
}

XoscGlovePanelComponent::~XoscGlovePanelComponent()
{
    // Gives the button a fresh value, so it stops sharing the glove's connection state before the
    // base class is destroyed.
    getConnectionButton().getConnectionStateValue().referTo (juce::Value());
}

std::shared_ptr<XoscGlove> XoscGlovePanelComponent::getGlove() const
{
    return DeviceComponent::findLive<XoscGlove> (deviceUniqueId, deviceNode);
}

void XoscGlovePanelComponent::ledColourChosen (juce::Colour colour)
{
    if (auto glove = getGlove())
        glove->setLed (colour.getARGB());
}

void XoscGlovePanelComponent::vibrate()
{
    if (auto glove = getGlove())
    {
        glove->getBoard().pulseOutput (8);
        glove->getBoard().pulseOutput (9);
    }
}

void XoscGlovePanelComponent::calibrate()
{
    if (auto glove = getGlove())
        glove->toggleFlexCalibration();
}

int XoscGlovePanelComponent::getButtonBehaviour()
{
    auto glove = getGlove();
    // Read from the glove, with 0 when it is gone, whereas setButtonBehaviour writes to the tree
    // node and needs no live glove.
    return glove != nullptr ? glove->getButtonBehaviour() : 0;
}

void XoscGlovePanelComponent::setButtonBehaviour (int behaviour)
{
    deviceNode.setProperty (XoscGloveIds::PredefinedButtonBehaviour, behaviour, nullptr);
}

void XoscGlovePanelComponent::connectionButtonClicked()
{
    auto glove = getGlove();

    if (glove == nullptr)
        return;

    // Ctrl is read at the moment of the click. The data-rate view takes its own shared pointer to
    // the glove, so it does not depend on the local one after this method returns.
    if (juce::ModifierKeys::currentModifiers.isCtrlDown())
        DeviceWindow::launchCallOut (*glove, std::make_unique<XoscGloveDataRateComponent> (*glove),
                                     getConnectionButton().getScreenBounds());
    else
        glove->reconnect();
}
