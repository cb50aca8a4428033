/*
 * Combines three roles: a page with header and panels, a listener on the device's tree, and a
 * receiver of input values. They meet in the selected input's id, which selectInput() sets and the
 * value callbacks compare against. shouldShowPanel() goes by the input panel's selection instead,
 * and reads the kind from the node each time.
 */
#pragma once

#include "devices/DeviceInputMessageThreadReceiver.h"
#include "ui/Labels.h"
#include "ui/NumberBox.h"
#include "ui/PropertiesComponent.h"
#include "ui/ZarvinTextButton.h"

#include <memory>

/* Declarations are enough here because the panels are held by shared_ptr, which takes its deleter
   where the panel is created. Code that uses a panel from a getter needs that panel's own header. */
class OSCInterface;
class OSCInterfaceInputPanel;
class OSCInputDetailsPanel;
class OSCInterfaceMovementPanel;
class OSCInterfaceQualifierPanel;
class OSCInterfaceEventPanel;
class OSCInterfaceQualifierSetPanel;

/** The generic OSC device's inspector page: the receive port and the
    "+ input" button in the header; the device's inputs, the chosen input's
    definition and, by its kind, a live view of its values. Holds the device's
    id and node, never the device. Message thread only. */
class OSCInterfaceInspectorComponent : public InspectorComponent,
                                       private juce::ValueTree::Listener,
                                       public DeviceInputMessageThreadReceiver
{
public:
    static constexpr int valueIntervalMs = 41;

    explicit OSCInterfaceInspectorComponent (OSCInterface& device);
    ~OSCInterfaceInspectorComponent() override;

    /** Shows the input's definition and the live panel of its kind. */
    void selectInput (const juce::ValueTree& inputNode);
    /* The null Identifier until an input is selected, and also for a selected input whose
       identifier text is empty. */
    const juce::Identifier& getSelectedInputId() const noexcept { return selectedInputId; }

    void resizeHeader (juce::Rectangle<int> area) override;
    bool shouldShowPanel (std::shared_ptr<InspectorPanelComponent> panel) override;

    void movementInputChanged (const juce::String& inputId, float value) override;
    void eventInputTriggered (const juce::String& inputId, float strength) override;
    void qualifierInputChanged (const juce::String& inputId, int state) override;
    void qualifierSetInputChanged (const juce::String& inputId, int memberIndex) override;
    /* Second half of a renewal: valueTreePropertyChanged() asks for all subscriptions to stop, and
       the device's current inputs are subscribed here once that is done. */
    void inputListeningStopped() override { listenToInputs(); }

    ZarvinTextButton& getAddInputButton() noexcept { return addInputButton; }
    IntegerNumberBox& getPortBox() noexcept { return portBox; }
    /* The panel getters dereference without a check; the constructor sets the pointers and nothing
       resets them. */
    OSCInterfaceInputPanel& getInputPanel() const noexcept { return *inputPanel; }
    OSCInputDetailsPanel& getDetailsPanel() const noexcept { return *detailsPanel; }
    OSCInterfaceMovementPanel& getMovementPanel() const noexcept { return *movementPanel; }
    OSCInterfaceQualifierPanel& getQualifierPanel() const noexcept { return *qualifierPanel; }
    OSCInterfaceEventPanel& getEventPanel() const noexcept { return *eventPanel; }
    OSCInterfaceQualifierSetPanel& getQualifierSetPanel() const noexcept { return *qualifierSetPanel; }

private:
    void listenToInputs();

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;

    const int deviceUniqueId;
    /* A handle to shared tree data. JUCE registers listeners on the ValueTree object itself, so
       the listener must be removed through this same member. */
    juce::ValueTree deviceNode;
    /* Linked to the node's properties without an undo manager, so edits through them cannot be
       undone. */
    juce::Value nameValue, muteValue;
    ZarvinTextButton addInputButton;
    std::shared_ptr<OSCInterfaceInputPanel> inputPanel;
    std::shared_ptr<OSCInputDetailsPanel> detailsPanel;
    std::shared_ptr<OSCInterfaceMovementPanel> movementPanel;
    std::shared_ptr<OSCInterfaceQualifierPanel> qualifierPanel;
    std::shared_ptr<OSCInterfaceEventPanel> eventPanel;
    std::shared_ptr<OSCInterfaceQualifierSetPanel> qualifierSetPanel;
    RegularLabel portLabel;
    IntegerNumberBox portBox;
    juce::Identifier selectedInputId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCInterfaceInspectorComponent)
};
