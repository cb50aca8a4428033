#pragma once

#include "ui/IPAddressLabel.h"
#include "ui/IconButton.h"
#include "ui/Labels.h"
#include "ui/NumberBox.h"
#include "ui/TextBox.h"
#include "ui/ZarvinComboBox.h"

#include <functional>

/** Chooses one of the named OSC destinations; the list is read anew each
    time it opens. */
class OscDestinationComboBox : public ZarvinComboBox
{
public:
    void showPopup() override;
};

/** The editor of one "OSCOUTPUT" node: the address pattern, and either an IP
    address and port or a named OSC destination. An address pattern that the
    OSC codec would not send (no address starting with '/', or a message
    larger than one datagram) is refused with a notice and not stored. It
    writes the node directly, without the undo manager. Message thread only. */
class OSCOutputComponent : public juce::Component, private juce::ValueTree::Listener
{
public:
    OSCOutputComponent();
    ~OSCOutputComponent() override;

    void setOutputTree (const juce::ValueTree& oscOutputNode);
    void resized() override;

    /** Why an address pattern cannot be sent; empty when it can. */
    static juce::String checkAddressPattern (const juce::String& pattern);

    TextBox addressBox;
    PanelLabel addressLabel;
    IPAddressLabel<TextBox> ipBox;
    PanelLabel ipLabel;
    IntegerNumberBox portBox;
    PanelLabel portLabel;
    ZarvinComboBox destinationTypeBox;
    PanelLabel destinationTypeLabel;
    OscDestinationComboBox destinationBox;
    PanelLabel destinationLabel;
    IconButton editButton;

protected:
    /** Shows why an address pattern was refused; a seam for tests. */
    virtual void showRefusal (const juce::String& text);

private:
    void addressEdited();
    void destinationChosen();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::ValueTree outputTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCOutputComponent)
};
