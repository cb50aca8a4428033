#pragma once

#include "devices/DeviceInputMessageThreadReceiver.h"
#include "devices/views/ScopedStatusListener.h"
#include "ui/BatteryMeterComponent.h"
#include "ui/IconButton.h"
#include "ui/InspectorComponent.h"

#include <memory>

class NgimuGlove;
class NgimuGlovePanelComponent;
class DeviceWindow;

/** The NGIMU glove's inspector page: battery meter, the connection-statistics
    and health-check buttons in the header, then the glove, orientation and
    drum-hit panels, fed with the glove's live inputs through its input
    client. Holds the glove's id and node, never the glove. Message thread only. */
class NgimuGloveInspectorComponent : public InspectorComponent,
                                     private DeviceInputMessageThreadReceiver,
                                     public Device::StatusListener
{
public:
    explicit NgimuGloveInspectorComponent (NgimuGlove& glove);
    ~NgimuGloveInspectorComponent() override;

    void resizeHeader (juce::Rectangle<int> area) override;

    /** Opens the "Connection Info" window (closing an earlier one). */
    void showConnectionInfo();
    /** The health check: refused for a calibrated glove. */
    void startHealthCheck();

    BatteryMeterComponent& getBatteryMeter() noexcept { return batteryMeter; }
    IconButton& getConnectionInfoButton() noexcept { return connectionInfoButton; }
    IconButton& getHealthCheckButton() noexcept { return healthCheckButton; }
    NgimuGlovePanelComponent* getGlovePanel() const noexcept { return glovePanel.get(); }
    OrientationPanelComponent* getOrientationPanel() const noexcept { return orientationPanel.get(); }
    DrumHitPanelComponent* getDrumHitPanel() const noexcept { return drumHitPanel.get(); }
    juce::Component* getConnectionInfoWindow() const;

    /** The eight flex inputs in display order. */
    static const char* const flexInputs[8];

private:
    std::shared_ptr<NgimuGlove> getGlove() const;

    void movementInputChanged (const juce::String& inputId, float value) override;
    void eventInputTriggered (const juce::String& inputId, float strength) override;
    void qualifierInputChanged (const juce::String& inputId, int state) override;
    void qualifierSetInputChanged (const juce::String& inputId, int memberIndex) override;
    void deviceStatusChanged (int, const juce::Identifier& status, const juce::var& value) override;

    const int deviceUniqueId;
    juce::ValueTree deviceNode;
    juce::Value nameValue, muteValue;
    std::shared_ptr<OrientationPanelComponent> orientationPanel;
    std::shared_ptr<DrumHitPanelComponent> drumHitPanel;
    std::shared_ptr<NgimuGlovePanelComponent> glovePanel;
    BatteryMeterComponent batteryMeter;
    IconButton connectionInfoButton;
    IconButton healthCheckButton;
    juce::Component::SafePointer<DeviceWindow> connectionInfoWindow;
    std::unique_ptr<ScopedStatusListener> statusRegistration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NgimuGloveInspectorComponent)
};
