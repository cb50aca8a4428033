/*
 * Binds one x-OSC glove's connection settings to controls above its rate graph. The boxes, the
 * toggle and customPorts refer to properties of the glove's tree, so an edit goes straight into
 * the tree and a change there shows in the controls, with no copying code between them. A change
 * of the custom-ports flag comes back through valueChanged to updateEditability, which locks or
 * unlocks the port boxes and ends with a new layout.
 */
#include "gloves/views/XoscGloveDataRateComponent.h"

#include "gloves/XoscGlove.h"
#include "gloves/XoscGloveIds.h"

// The glove must already be owned by a shared_ptr, or shared_from_this() throws std::bad_weak_ptr.
XoscGloveDataRateComponent::XoscGloveDataRateComponent (XoscGlove& shownGlove)
    : DeviceDataRateComponent (shownGlove.getRateIndicator(), true)
    , glove (std::static_pointer_cast<XoscGlove> (shownGlove.shared_from_this()))
{
    auto node = glove->getTree();

    const std::pair<RegularLabel*, const char*> labels[] = {
        {&receivePortLabel, "Receive Port:"}, {&sendPortLabel, "Send Port:"}, {&addressLabel, "IP Address:"}};

    for (auto& [label, text] : labels)
    {
        label->setText (text, juce::dontSendNotification);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (*label);
    }

    const std::pair<TextBox*, juce::Identifier> boxes[] = {{&receivePortBox, XoscGloveIds::ReceivePort},
                                                           {&sendPortBox, XoscGloveIds::SendPort},
                                                           {&addressBox, XoscGloveIds::IPAddress}};

    for (auto& [box, property] : boxes)
    {
        box->getTextValue().referTo (node.getPropertyAsValue (property, nullptr));
        addAndMakeVisible (*box);
    }

    customPorts.referTo (node.getPropertyAsValue (XoscGloveIds::CustomConnectionData, nullptr));
    customPorts.addListener (this);

    customPortsButton.setButtonText ("Use Custom Ports");
    customPortsButton.getToggleStateValue().referTo (customPorts);
    addAndMakeVisible (customPortsButton);

    // The listener hears later changes only, so the starting state is applied here.
    updateEditability();
}

XoscGloveDataRateComponent::~XoscGloveDataRateComponent()
{
    customPorts.removeListener (this);
}

void XoscGloveDataRateComponent::updateEditability()
{
    const bool custom = (bool) customPorts.getValue();

    for (auto* box : {&sendPortBox, &receivePortBox})
    {
        box->setEditable (custom, false, false);
        box->setWantsKeyboardFocus (custom);
    }

    addressBox.setEditable (false, false, false);
    resized();
}

void XoscGloveDataRateComponent::resizeExtras (juce::Rectangle<int> r)
{
    // Cuts slots from the right edge, so the calls below run from the rightmost item to the left,
    // and a null component leaves a gap. In a row 420 wide the slots take 385 and the toggle gets
    // the remaining 35; at 385 or less the toggle has no width.
    auto take = [&r] (juce::Component* c, int width)
    {
        auto slot = r.removeFromRight (juce::jmin (width, r.getWidth()));
        if (c != nullptr)
            c->setBounds (slot);
    };

    take (&addressBox, 70);
    take (&addressLabel, 70);
    take (nullptr, 5);
    take (&sendPortBox, 30);
    take (&sendPortLabel, 70);
    take (nullptr, 5);
    take (&receivePortBox, 30);
    take (&receivePortLabel, 100);
    take (nullptr, 5);
    customPortsButton.setBounds (r.getX(), r.getY(), juce::jmin (100, r.getWidth()), r.getHeight());
}
