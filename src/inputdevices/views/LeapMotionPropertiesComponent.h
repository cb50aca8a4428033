/*
 * Declares the inspector page that receives the tracker's inputs and shares ownership of the
 * panels displaying them. The constructor fills the panel pointers and starts listening, after
 * which the input callbacks write to the panels; the destructor ends the listening first.
 */
#pragma once

#include "devices/DeviceInputMessageThreadReceiver.h"
#include "ui/Labels.h"
#include "ui/PropertiesComponent.h"
#include "ui/ZarvinComboBox.h"

#include <memory>

/* Forward declarations are enough for the pointers below. Code that calls into a panel must
   include that panel's own header. */
class DrumHitPanelComponent;
class HandPositionPanel;
class LeapMotion;
class LeapMotionFlexPanel;
class OrientationPanelComponent;
class PosturePanelComponent;

/** The hand tracker's inspector page: the hand choice in the header; the
    flex, orientation, hand-position and drum-hit panels below, fed with the
    device's live values, and the panel that trains its six postures.
    Message thread only. */
class LeapMotionInspectorComponent : public InspectorComponent, public DeviceInputMessageThreadReceiver
{
public:
    explicit LeapMotionInspectorComponent (LeapMotion& device);
    ~LeapMotionInspectorComponent() override;

    void resizeHeader (juce::Rectangle<int> area) override;

    void movementInputChanged (const juce::String& inputId, float value) override;
    void eventInputTriggered (const juce::String& inputId, float strength) override;
    /* Empty because the page listens to movement and event inputs and to no qualifier. */
    void qualifierInputChanged (const juce::String&, int) override {}

    ZarvinComboBox& getHandBox() noexcept { return handBox; }
    const juce::Label& getHandLabel() const noexcept { return handLabel; }
    /* The panel getters return plain pointers without handing over ownership, so callers must not
       delete them. */
    LeapMotionFlexPanel* getFlexPanel() const noexcept { return flexPanel.get(); }
    HandPositionPanel* getHandPositionPanel() const noexcept { return handPositionPanel.get(); }
    OrientationPanelComponent* getOrientationPanel() const noexcept { return orientationPanel.get(); }
    DrumHitPanelComponent* getDrumHitPanel() const noexcept { return drumHitPanel.get(); }
    PosturePanelComponent* getPosturePanel() const noexcept { return posturePanel.get(); }

private:
    /* A ValueTree is a reference to shared data, so this is the device's own node and not a
       snapshot of it. */
    juce::ValueTree deviceNode;
    std::shared_ptr<OrientationPanelComponent> orientationPanel;
    std::shared_ptr<HandPositionPanel> handPositionPanel;
    std::shared_ptr<LeapMotionFlexPanel> flexPanel;
    std::shared_ptr<DrumHitPanelComponent> drumHitPanel;
    std::shared_ptr<PosturePanelComponent> posturePanel;
    ZarvinComboBox handBox;
    RegularLabel handLabel;
    juce::Value nameValue, muteValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeapMotionInspectorComponent)
};
