#pragma once

#include "devices/DeviceInputMessageThreadReceiver.h"
#include "gloves/views/GlovePropertiesComponent.h"

class NgimuGlove;
class NgimuGlovePanelComponent;

/** The NGIMU glove's inspector page: the shared glove page with a health-check
    button, fed with the glove's live inputs through its input client and
    opening the connection statistics window. Message thread only. */
class NgimuGloveInspectorComponent : public GloveInspectorComponent,
                                     private DeviceInputMessageThreadReceiver,
                                     public Device::StatusListener
{
public:
    explicit NgimuGloveInspectorComponent (NgimuGlove& glove);

    void resizeHeader (juce::Rectangle<int> area) override;
    void showConnectionInfo() override;
    /** The health check: refused for a calibrated glove. */
    void startHealthCheck();

    IconButton& getHealthCheckButton() noexcept { return healthCheckButton; }
    NgimuGlovePanelComponent* getGlovePanel() const noexcept { return glovePanel.get(); }

    /** The eight flex inputs in display order. */
    static const char* const flexInputs[8];

private:
    void setForwards() override;
    void movementInputChanged (const juce::String& inputId, float value) override;
    void eventInputTriggered (const juce::String& inputId, float strength) override;
    void qualifierInputChanged (const juce::String& inputId, int state) override;
    void qualifierSetInputChanged (const juce::String& inputId, int memberIndex) override;
    void deviceStatusChanged (int, const juce::Identifier& status, const juce::var& value) override;

    std::shared_ptr<NgimuGlovePanelComponent> glovePanel;
    IconButton healthCheckButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NgimuGloveInspectorComponent)
};
