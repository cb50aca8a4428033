#pragma once

#include "devices/DeviceInputMessageThreadReceiver.h"
#include "devices/views/DeviceWindow.h"
#include "inputdevices/views/PhoneSelectorComboBox.h"
#include "ui/IconButton.h"
#include "ui/Labels.h"
#include "ui/PropertiesComponent.h"

#include <memory>

class PhoneController;
class PhoneButtonsPanelComponent;
class PhonePadsPanelComponent;
class PhoneSlidersPanelComponent;

/** The phone device's inspector page: the phone chooser and the connection
    information button in the header; the orientation, drum-hit, pads,
    sliders and buttons panels, fed with the device's live inputs.

    Holds the device's id and node; the device is looked up when needed.
    Message thread only. */
class PhoneInspectorComponent : public InspectorComponent, private DeviceInputMessageThreadReceiver
{
public:
    static constexpr int liveValueIntervalMs = 41;

    explicit PhoneInspectorComponent (PhoneController& phone);
    ~PhoneInspectorComponent() override;

    void resizeHeader (juce::Rectangle<int> area) override;

    /** Opens the "Connection Info" window, closing one opened before. */
    void showConnectionInfo();

    OrientationPanelComponent* getOrientationPanel() const noexcept { return orientationPanel.get(); }
    DrumHitPanelComponent* getDrumHitPanel() const noexcept { return drumHitPanel.get(); }
    PhonePadsPanelComponent* getPadsPanel() const noexcept { return padsPanel.get(); }
    PhoneSlidersPanelComponent* getSlidersPanel() const noexcept { return slidersPanel.get(); }
    PhoneButtonsPanelComponent* getButtonsPanel() const noexcept { return buttonsPanel.get(); }
    PhoneSelectorComboBox& getPhoneSelector() noexcept { return phoneSelector; }
    IconButton& getConnectionInfoButton() noexcept { return connectionInfoButton; }
    juce::Component* getConnectionInfoWindow() const { return connectionInfoWindow.getComponent(); }

private:
    std::shared_ptr<PhoneController> findPhone() const;
    void setForwards();

    void movementInputChanged (const juce::String& inputId, float value) override;
    void eventInputTriggered (const juce::String& inputId, float strength) override;
    void qualifierInputChanged (const juce::String& inputId, int state) override;

    const int deviceUniqueId;
    juce::ValueTree deviceNode;
    juce::Value nameValue, muteValue;

    IconButton connectionInfoButton;
    PhoneSelectorComboBox phoneSelector;
    RegularLabel deviceLabel;

    std::shared_ptr<OrientationPanelComponent> orientationPanel;
    std::shared_ptr<DrumHitPanelComponent> drumHitPanel;
    std::shared_ptr<PhonePadsPanelComponent> padsPanel;
    std::shared_ptr<PhoneSlidersPanelComponent> slidersPanel;
    std::shared_ptr<PhoneButtonsPanelComponent> buttonsPanel;

    juce::Component::SafePointer<DeviceWindow> connectionInfoWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhoneInspectorComponent)
};
