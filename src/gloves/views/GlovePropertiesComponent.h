#pragma once

#include "devices/views/DeviceComponent.h"
#include "devices/views/DeviceWindow.h"
#include "devices/views/ScopedStatusListener.h"
#include "gloves/views/GlovePanelComponent.h"
#include "motion/views/PosturePanelComponent.h"
#include "ui/BatteryMeterComponent.h"
#include "ui/IconButton.h"
#include "ui/PropertiesComponent.h"

#include <memory>

/** What the two glove families' inspector pages share: the header (hand
    icon, name, mute, battery meter, connection-info button), the glove,
    orientation and drum-hit panels, and the one connection window the page
    may have open. Holds the glove's id and node, never the glove: the glove
    is looked up each time. Message thread only. */
class GloveInspectorComponent : public InspectorComponent
{
public:
    ~GloveInspectorComponent() override;

    BatteryMeterComponent& getBatteryMeter() noexcept { return batteryMeter; }
    IconButton& getConnectionInfoButton() noexcept { return connectionInfoButton; }
    OrientationPanelComponent* getOrientationPanel() const noexcept { return orientationPanel.get(); }
    DrumHitPanelComponent* getDrumHitPanel() const noexcept { return drumHitPanel.get(); }
    PosturePanelComponent* getPosturePanel() const noexcept { return posturePanel.get(); }
    juce::Component* getConnectionInfoWindow() const { return connectionInfoWindow.getComponent(); }

    /** Opens the "Connection Info" window (closing an earlier one). */
    virtual void showConnectionInfo() = 0;

protected:
    /** The header's icon is entry rightHandIcon for a non-zero Hand, leftHandIcon otherwise. */
    GloveInspectorComponent (Device& glove, int leftHandIcon, int rightHandIcon);

    /** Appends the glove panel, then the orientation, drum-hit and posture panels. */
    void addPanels (std::shared_ptr<GlovePanelComponent> glovePanel, std::weak_ptr<PostureClassifier> postures);

    /** The glove's classifier, held through the glove so that it goes with it. */
    template <typename Glove>
    static std::weak_ptr<PostureClassifier> postureClassifierOf (Glove& glove)
    {
        return PosturePanelComponent::classifierOf (glove, glove.getPostureClassifier());
    }
    /** The orientation panel's set-forwards button. */
    virtual void setForwards() = 0;

    void openConnectionInfo (std::unique_ptr<juce::Component> content);
    void setUpConnectionInfoButton (int padding);

    template <typename Glove>
    std::shared_ptr<Glove> findGlove() const
    {
        return DeviceComponent::findLive<Glove> (deviceUniqueId, deviceNode);
    }

    const int deviceUniqueId;
    juce::ValueTree deviceNode;
    std::shared_ptr<OrientationPanelComponent> orientationPanel;
    std::shared_ptr<DrumHitPanelComponent> drumHitPanel;
    std::shared_ptr<PosturePanelComponent> posturePanel;
    BatteryMeterComponent batteryMeter;
    IconButton connectionInfoButton;
    std::unique_ptr<ScopedStatusListener> statusRegistration;

private:
    juce::Value nameValue, muteValue;
    juce::Component::SafePointer<DeviceWindow> connectionInfoWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GloveInspectorComponent)
};
