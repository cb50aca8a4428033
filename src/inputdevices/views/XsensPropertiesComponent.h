#pragma once

#include "devices/DeviceInputMessageThreadReceiver.h"
#include "devices/views/DeviceWindow.h"
#include "ui/PropertiesComponent.h"

#include <memory>

class PosturePanelComponent;
class StickPersonPanel;
class XsensController;

/** The motion suit's inspector page: name, mute, the "Connection Info"
    button that opens the suit's connection statistics, the panels that train
    the lower-body and upper-body postures, and the live stick figure fed by
    the X and Y position inputs of 17 segments. Holds the
    device's id and node, never the device. Message thread only. */
class XsensInspectorComponent : public InspectorComponent, public DeviceInputMessageThreadReceiver
{
public:
    static constexpr int valueIntervalMs = 41;

    explicit XsensInspectorComponent (XsensController& suit);
    ~XsensInspectorComponent() override;

    void resizeHeader (juce::Rectangle<int> area) override;

    void movementInputChanged (const juce::String& inputId, float value) override;
    void eventInputTriggered (const juce::String&, float) override {}
    void qualifierInputChanged (const juce::String&, int) override {}

    /** Opens the "Connection Info - " window (closing an earlier one). */
    void showConnectionInfo();

    StickPersonPanel* getStickPersonPanel() const noexcept { return stickPersonPanel.get(); }
    PosturePanelComponent* getLowerBodyPosturePanel() const noexcept { return lowerBodyPosturePanel.get(); }
    PosturePanelComponent* getUpperBodyPosturePanel() const noexcept { return upperBodyPosturePanel.get(); }
    juce::TextButton& getConnectionInfoButton() noexcept { return connectionInfoButton; }
    juce::Component* getConnectionInfoWindow() const { return connectionInfoWindow.getComponent(); }

private:
    const int deviceUniqueId;
    juce::ValueTree deviceNode;
    juce::Value nameValue, muteValue;
    std::shared_ptr<PosturePanelComponent> lowerBodyPosturePanel, upperBodyPosturePanel;
    std::shared_ptr<StickPersonPanel> stickPersonPanel;
    juce::TextButton connectionInfoButton{"Connection Info"};
    juce::Component::SafePointer<DeviceWindow> connectionInfoWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XsensInspectorComponent)
};
