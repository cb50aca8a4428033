/*
 * Edits one OSC output node in place. setOutputTree binds IP address, port and destination type
 * straight to node properties, so those controls need no handler, while the address pattern and
 * the named destination go through addressEdited and destinationChosen, which check before they
 * write. The destination type held in the node decides which controls resized shows, and
 * valueTreePropertyChanged lays out again when it changes. Text coming from the node enters the
 * address box without notification, so it does not return as an edit.
 */
#include "editors/outputs/OSCOutputComponent.h"
#include "devices/ThreadJobs.h"

#include "core/EngineHost.h"
#include "core/HelpText.h"
#include "core/MissingHook.h"
#include "devices/OscMessage.h"
#include "editors/outputs/OutputKindViews.h"
#include "outputs/OscDestinationManager.h"
#include "outputs/OscOutputDevice.h"
#include "outputs/OutputIds.h"
#include "ui/CallOutMessage.h"
#include "ui/Icons.h"

namespace
{
/** The largest payload of one UDP datagram over IPv4. */
constexpr size_t maxDatagramSize = 65507;
} // namespace

void OscDestinationComboBox::showPopup()
{
    // Clearing also drops the selection. Its change message arrives later and, while nothing new
    // is chosen, finds index -1, for which destinationChosen writes nothing.
    clear (juce::sendNotificationAsync);
    const auto list = OscDestinationManager::getInstance()->getTree();
    int id = 1;

    for (const auto& destination : list)
        if (destination.hasType (OutputIds::OSCDESTINATION))
            addItem (destination[OutputIds::Name].toString(), id++);

    ZarvinComboBox::showPopup();
}

//==============================================================================
juce::String OSCOutputComponent::checkAddressPattern (const juce::String& pattern)
{
    OscMessage message;
    OscOutputDevice::parseAddressPattern (pattern, message);

    if (!message.isValid())
        return "OSC addresses must start with /";

    // 65507 is 65535 less 20 bytes of IPv4 header and 8 of UDP header. A message of exactly that
    // size passes; one of 65508 bytes is refused.
    if (message.getSize() > maxDatagramSize)
        return "This OSC message is too long to send";

    return {};
}

OSCOutputComponent::OSCOutputComponent()
{
    addressBox.setText ("/message/1", juce::dontSendNotification);
    addressLabel.setText ("Address Pattern", juce::dontSendNotification);
    ipBox.value = "127.0.0.1";
    ipLabel.setText ("IP Address", juce::dontSendNotification);
    portBox.setRange (OscOutputDevice::lowestUserPort, OscOutputDevice::highestUserPort, {});
    portBox.value = 9050;
    portLabel.setText ("Port", juce::dontSendNotification);
    // The ids are data: the selected id is bound to OscOutputType, so 1 and 2 are what the node
    // stores and what resized tests.
    destinationTypeBox.addItem ("Manual IP / Port", 1);
    destinationTypeBox.addItem ("OSC Destination", 2);
    destinationTypeLabel.setText ("Destination Type", juce::dontSendNotification);
    destinationLabel.setText ("Destination", juce::dontSendNotification);

    editButton.setIcon (Icons::get (Icons::oscOutputEditor), 0);
    editButton.setTransparentBackground (true);
    editButton.setIconColours (juce::Colour (0xffffffff), juce::Colour (0xff000000), juce::Colour (0xffffa500));

    OutputKindViews::setHelpTexts ({{addressBox, addressLabel, 93},
                                    {ipBox.label, ipLabel, 94},
                                    {portBox.label, portLabel, 95},
                                    {destinationTypeBox, destinationTypeLabel, 96},
                                    {destinationBox, destinationLabel, 97}});
    editButton.setTooltip (HelpText::getText (97));

    for (auto* child : std::initializer_list<juce::Component*>{&addressBox, &addressLabel, &ipBox, &ipLabel, &portBox,
                                                               &portLabel, &destinationTypeBox, &destinationTypeLabel,
                                                               &destinationBox, &destinationLabel, &editButton})
        addAndMakeVisible (child);

    addressBox.onTextChange = [this] { addressEdited(); };
    destinationBox.onChange = [this] { destinationChosen(); };
    editButton.onClick = []
    {
        // The posted lambda captures nothing, so it does not depend on this editor still existing
        // when it runs.
        ThreadJobs::postToMessageThread (
            []
            {
                if (!EngineHost::get().openOscDestinations())
                    reportMissingHook ("the OSC destinations opener");
            });
    };
}

OSCOutputComponent::~OSCOutputComponent()
{
    outputTree.removeListener (this);
}

void OSCOutputComponent::setOutputTree (const juce::ValueTree& node)
{
    outputTree.removeListener (this);
    outputTree = node;
    outputTree.addListener (this);

    addressBox.setText (outputTree[OutputIds::AddressPattern].toString(), juce::dontSendNotification);
    // referTo links a control with the node both ways: an edit is written without a handler, and a
    // change in the node shows up in the control. Binding another node moves the link there.
    ipBox.value.referTo (outputTree.getPropertyAsValue (OutputIds::IPAddress, nullptr));
    portBox.value.referTo (outputTree.getPropertyAsValue (OutputIds::SendPort, nullptr));
    destinationTypeBox.getSelectedIdAsValue().referTo (
        outputTree.getPropertyAsValue (OutputIds::OscOutputType, nullptr));

    const auto destination = outputTree[OutputIds::OscDestination].toString();

    // The list is filled only when it opens, so the stored identifier is resolved to a name here
    // and shown as text.
    if (destination.isNotEmpty())
        destinationBox.setText (OscDestinationManager::getInstance()->getDestinationName (destination),
                                juce::sendNotificationAsync);

    // Another node may have another destination type while the size stays the same, so the layout
    // cannot wait for a resize.
    resized();
}

void OSCOutputComponent::showRefusal (const juce::String& text)
{
    showCallOutMessage (addressBox, text);
}

void OSCOutputComponent::addressEdited()
{
    const auto text = addressBox.getText();
    const auto problem = checkAddressPattern (text);

    if (problem.isNotEmpty())
    {
        // The stored pattern goes back silently; a notification would run this handler again.
        addressBox.setText (outputTree[OutputIds::AddressPattern].toString(), juce::dontSendNotification);
        showRefusal (problem);
        return;
    }

    if (outputTree.isValid())
        outputTree.setProperty (OutputIds::AddressPattern, text, nullptr);
}

void OSCOutputComponent::destinationChosen()
{
    // With no item selected the index is -1, getChild gives an invalid tree and the node keeps its
    // destination. The unique id is stored rather than the name; setOutputTree looks the name up
    // from it.
    const auto index = destinationBox.getSelectedItemIndex();
    const auto destination = OscDestinationManager::getInstance()->getTree().getChild (index);

    if (destination.isValid() && outputTree.isValid())
        outputTree.setProperty (OutputIds::OscDestination, destination[OutputIds::UniqueId].toString(), nullptr);
}

void OSCOutputComponent::resized()
{
    // Width 300 gives w 100 and x 110; width 104 gives x 104. row cuts heights off at the bottom
    // edge: at y 100, a height of 110 leaves 10 and a height of 90 leaves 0.
    const int w = juce::jmin (getWidth(), 100);
    const int x = w + juce::jmin (getWidth() - w, 10);
    const auto row = [this] (int y) { return juce::jmax (0, juce::jmin (20, getHeight() - y)); };

    addressLabel.setBounds (0, 10, w, row (10));
    addressBox.setBounds (x, 10, 220, row (10));
    destinationTypeLabel.setBounds (0, 40, w, row (40));
    destinationTypeBox.setBounds (x, 40, 150, row (40));

    // A missing property reads as 0, which hides both groups of controls.
    const int type = (int) outputTree[OutputIds::OscOutputType];

    for (auto* manual : std::initializer_list<juce::Component*>{&ipLabel, &ipBox, &portLabel, &portBox})
        manual->setVisible (type == 1);

    for (auto* named : std::initializer_list<juce::Component*>{&destinationLabel, &destinationBox, &editButton})
        named->setVisible (type == 2);

    if (type == 1)
    {
        ipLabel.setBounds (0, 70, w, row (70));
        ipBox.setBounds (x, 70, 150, row (70));
        portLabel.setBounds (0, 100, w, row (100));
        portBox.setBounds (x, 100, 50, row (100));
    }
    else if (type == 2)
    {
        destinationLabel.setBounds (0, 70, w, row (70));
        destinationBox.setBounds (x, 70, 150, row (70));
        editButton.setBounds (x + 160, 70, 13, row (70));
    }
}

void OSCOutputComponent::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // A listener also hears of changes in nodes below the one it is attached to.
    if (node != outputTree)
        return;

    if (property == OutputIds::AddressPattern)
        addressBox.setText (outputTree[property].toString(), juce::dontSendNotification);
    else if (property == OutputIds::OscOutputType)
        resized();
}
