/*
 * Declares the page that joins one micro:bit's header controls to its three panels. Settings
 * travel through values bound to the device's node, while live input arrives through the receiver
 * callbacks. The page's own fields keep the device's id and node rather than a pointer, so each
 * action has to find the device again.
 */
#pragma once

#include "devices/DeviceInputMessageThreadReceiver.h"
#include "inputdevices/views/MicrobitSelectorComboBox.h"
#include "ui/IconButton.h"
#include "ui/Labels.h"
#include "ui/PropertiesComponent.h"
#include "ui/ZarvinComboBox.h"

#include <memory>

class DrumHitPanelComponent;
class Microbit;
class MicrobitPanelComponent;
class OrientationPanelComponent;

/** The micro:bit's inspector page: the model and board choice and the
    connection-information button in the header; the board, orientation and
    drum-hit panels below. Message thread only. */
class MicrobitInspectorComponent : public InspectorComponent, public DeviceInputMessageThreadReceiver
{
public:
    explicit MicrobitInspectorComponent (Microbit& device);
    ~MicrobitInspectorComponent() override;

    void resizeHeader (juce::Rectangle<int> area) override;

    /** Opens the "Micro:bit Connection Info" window, closing one opened before. */
    void showConnectionInfo();

    void movementInputChanged (const juce::String& inputId, float value) override;
    void eventInputTriggered (const juce::String& inputId, float strength) override;
    /* Qualifier changes are ignored here because the board panel is a receiver itself and handles
       them. */
    void qualifierInputChanged (const juce::String&, int) override {}

    IconButton& getConnectionInfoButton() noexcept { return connectionInfoButton; }
    MicrobitSelectorComboBox& getSelector() noexcept { return selector; }
    ZarvinComboBox& getModelBox() noexcept { return modelBox; }
    MicrobitPanelComponent* getBoardPanel() const noexcept { return boardPanel.get(); }
    OrientationPanelComponent* getOrientationPanel() const noexcept { return orientationPanel.get(); }
    DrumHitPanelComponent* getDrumHitPanel() const noexcept { return drumHitPanel.get(); }
    /* Null while no window is open. */
    juce::Component* getConnectionInfoWindow() const noexcept { return connectionInfoWindow.getComponent(); }

private:
    /* Used together with deviceNode to find the live device whenever an action needs it. */
    const int deviceUniqueId;
    juce::ValueTree deviceNode;
    IconButton connectionInfoButton;
    /* The panels are set once, in the constructor, and the getters hand out plain pointers that
       give the caller no share in their ownership. */
    std::shared_ptr<OrientationPanelComponent> orientationPanel;
    std::shared_ptr<MicrobitPanelComponent> boardPanel;
    std::shared_ptr<DrumHitPanelComponent> drumHitPanel;
    MicrobitSelectorComboBox selector;
    ZarvinComboBox modelBox;
    RegularLabel modelLabel, deviceLabel;
    juce::Value nameValue, muteValue;
    /* Becomes null by itself when the window is deleted elsewhere, so the page can delete it at
       any time without touching a dead pointer. */
    juce::Component::SafePointer<juce::Component> connectionInfoWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicrobitInspectorComponent)
};
