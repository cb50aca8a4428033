#pragma once

#include "devices/views/ScopedStatusListener.h"
#include "gloves/views/GlovePanelComponent.h"

#include <memory>

class NgimuGlove;

/** The NGIMU glove's "Glove" panel: the shared glove panel whose LED,
    vibration and calibration go to the NGIMU glove, and which follows the
    glove's LEDColour notices. Message thread only. */
class NgimuGlovePanelComponent : public GlovePanelComponent, public Device::StatusListener
{
public:
    NgimuGlovePanelComponent (NgimuGlove& glove, int hand);

    static const Layout& getNgimuLayout();

private:
    std::shared_ptr<NgimuGlove> getGlove() const;
    void ledColourChosen (juce::Colour colour) override;
    void vibrate() override;
    void calibrate() override;
    int getButtonBehaviour() override;
    void setButtonBehaviour (int behaviour) override;
    void deviceStatusChanged (int, const juce::Identifier& status, const juce::var& value) override;

    const int deviceUniqueId;
    juce::ValueTree deviceNode;
    ScopedStatusListener statusRegistration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NgimuGlovePanelComponent)
};
