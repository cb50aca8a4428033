/*
 * Builds an OSC device's inspector page and routes live values to its panels. The header controls
 * bind to properties of the device's tree, so an edit goes to the tree and not to the device.
 * Choosing an input stores its identifier, clears the history and hands the node to the panels
 * that need it; the value callbacks then pass on just the values that carry the stored identifier.
 * Tree changes lay the page out again or renew the subscriptions.
 */
#include "inputdevices/views/OSCInterfacePropertiesComponent.h"

#include "core/InputType.h"
#include "devices/DeviceIds.h"
#include "devices/views/DeviceComponent.h"
#include "inputdevices/OSCInterface.h"
#include "inputdevices/OscInterfaceIds.h"
#include "inputdevices/views/OSCInputDetailsPanel.h"
#include "inputdevices/views/OSCInterfaceEventPanel.h"
#include "inputdevices/views/OSCInterfaceInputPanel.h"
#include "inputdevices/views/OSCInterfaceMovementPanel.h"
#include "inputdevices/views/OSCInterfaceQualifierPanel.h"
#include "inputdevices/views/OSCInterfaceQualifierSetPanel.h"
#include "ui/Icons.h"

OSCInterfaceInspectorComponent::OSCInterfaceInspectorComponent (OSCInterface& device)
    : DeviceInputMessageThreadReceiver (device)
    , deviceUniqueId (device.getDeviceUniqueId())
    , deviceNode (device.getTree())
{
    nameValue = deviceNode.getPropertyAsValue (DeviceIds::UserDeviceName, nullptr);
    setNameValue (nameValue, "Device Name");
    muteValue = deviceNode.getPropertyAsValue (DeviceIds::Mute, nullptr);
    showMuteButton (muteValue);
    setIcon (Icons::get (Icons::oscDevice));

    addInputButton.setButtonText ("+ input");
    addInputButton.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    addInputButton.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    addInputButton.onClick = [this]
    {
        // Looks the device up by id and node at each click, since the page keeps no pointer to it;
        // when none is found the click does nothing.
        if (auto live = DeviceComponent::findLive<OSCInterface> (deviceUniqueId, deviceNode))
            live->addInput();
    };
    addAndMakeVisible (addInputButton);

    portBox.value.referTo (deviceNode.getPropertyAsValue (OscInterfaceIds::ReceivePort, nullptr));
    // Ports are 16-bit numbers, so 65535 is the highest; 0, which asks the system for any free
    // port, is left out.
    portBox.setRange (1, 65535, {});
    portBox.label.setColour (juce::Label::textColourId, juce::Colours::black);
    // Black with alpha 0x33, 51 of 255, which is 20 percent opaque.
    portBox.label.setColour (juce::Label::outlineColourId, juce::Colour (0x33000000));
    addAndMakeVisible (portBox);
    portLabel.setText ("Port:", juce::dontSendNotification);
    portLabel.setJustificationType (juce::Justification::centredRight);
    portLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    addAndMakeVisible (portLabel);

    inputPanel = addPanel<OSCInterfaceInputPanel> (device);
    detailsPanel = addPanel<OSCInputDetailsPanel>();
    movementPanel = addPanel<OSCInterfaceMovementPanel>();
    qualifierPanel = addPanel<OSCInterfaceQualifierPanel>();
    eventPanel = addPanel<OSCInterfaceEventPanel>();
    qualifierSetPanel = addPanel<OSCInterfaceQualifierSetPanel>();
    // Set once all panels exist, because selectInput() uses the movement, details and qualifier
    // set panels. A choice made while the input panel was being built came before this callback,
    // hence the explicit call that follows.
    inputPanel->onInputSelected = [this] (const juce::ValueTree& node) { selectInput (node); };
    // A single input set is chosen as the panel is made, and with it an input.
    if (const auto chosen = inputPanel->getSelectedInput(); chosen.isValid())
        selectInput (chosen);

    // Tree changes and input values can reach the callbacks from here on, so this comes after
    // every panel pointer is set.
    deviceNode.addListener (this);
    listenToInputs();
    startListening();
}

OSCInterfaceInspectorComponent::~OSCInterfaceInspectorComponent()
{
    // Both sources of callbacks are shut off while the panels they write to still exist; the
    // members are destroyed after this body.
    stopListening();
    deviceNode.removeListener (this);
}

void OSCInterfaceInspectorComponent::selectInput (const juce::ValueTree& inputNode)
{
    const auto identifier = inputNode[OscInterfaceIds::Identifier].toString();
    // JUCE asserts when an Identifier is built from an empty string, so an input without one gets
    // the null Identifier, whose text is empty.
    selectedInputId = identifier.isNotEmpty() ? juce::Identifier (identifier) : juce::Identifier();
    // The history holds one input at a time; without this the graph would join the old input's
    // values to the new one's.
    movementPanel->clearHistory();
    detailsPanel->setInput (inputNode);
    qualifierSetPanel->setInput (inputNode);
    resized();
}

void OSCInterfaceInspectorComponent::listenToInputs()
{
    // Inputs sit two levels below the device node, inside its child nodes. Those without an
    // identifier are skipped, as there is no id to subscribe to.
    for (const auto& child : deviceNode)
        for (const auto& input : child)
            if (input[OscInterfaceIds::Identifier].toString().isNotEmpty())
                listenToInput (input[OscInterfaceIds::Identifier].toString());
}

void OSCInterfaceInspectorComponent::resizeHeader (juce::Rectangle<int> area)
{
    // Each width is capped by what is left, so a narrow header starves the later controls: of 90
    // pixels the button takes 55, the port box 35 and the label none.
    addInputButton.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), 55)));
    portBox.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 50)).reduced (1));
    area.removeFromRight (juce::jmin (area.getWidth(), 3));
    portLabel.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), 60)));
}

bool OSCInterfaceInspectorComponent::shouldShowPanel (std::shared_ptr<InspectorPanelComponent> panel)
{
    if (panel == inputPanel || panel == detailsPanel)
        return true;

    const auto selected = inputPanel->getSelectedInput();
    // A node cut off from the device's tree counts as no selection. isAChildOf() accepts any
    // depth, so inputs inside a container pass.
    if (!selected.isValid() || !selected.isAChildOf (deviceNode))
        return false;

    switch ((int) selected[OscInterfaceIds::InputType])
    {
        case toInt (InputType::movement):
            return panel == movementPanel;
        case toInt (InputType::qualifier):
            return panel == qualifierPanel;
        case toInt (InputType::event):
            return panel == eventPanel;
        case toInt (InputType::qualifierSet):
            return panel == qualifierSetPanel;
        default:
            return false;
    }
}

void OSCInterfaceInspectorComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // A listener on the device node also hears its descendants, so the node's type tells an
    // input's change of kind from a change on the device itself.
    if (node.hasType (OscInterfaceIds::OSCINPUT) && property == OscInterfaceIds::InputType)
        resized();
    else if (node == deviceNode && property == DeviceIds::DeviceInputsUpdated)
        stopListeningToAllInputs(); // listens again once the client has let go (inputListeningStopped)
}

// Also runs for removals deeper in the tree, so it covers a single input as well as a whole
// container of them.
void OSCInterfaceInspectorComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    detailsPanel->setInput ({});
    resized();
}

// With nothing selected the stored id is empty, and since listenToInputs() subscribes no empty
// ids, no value matches.
void OSCInterfaceInspectorComponent::movementInputChanged (const juce::String& inputId, float value)
{
    if (inputId == selectedInputId.toString())
        movementPanel->pushValue (value);
}

void OSCInterfaceInspectorComponent::eventInputTriggered (const juce::String& inputId, float strength)
{
    if (inputId == selectedInputId.toString())
        eventPanel->setPendingEventValue (strength);
}

void OSCInterfaceInspectorComponent::qualifierInputChanged (const juce::String& inputId, int state)
{
    if (inputId == selectedInputId.toString())
        qualifierPanel->setState (state != 0);
}

void OSCInterfaceInspectorComponent::qualifierSetInputChanged (const juce::String& inputId, int memberIndex)
{
    // The index is passed on unchecked; the panel shows "-" for one outside its item names.
    if (inputId == selectedInputId.toString())
        qualifierSetPanel->setSelectedItem (memberIndex);
}
