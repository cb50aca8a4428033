#pragma once

#include "ui/Labels.h"
#include "ui/MidiOutputComboBox.h"
#include "ui/NumberBox.h"
#include "ui/ZarvinComboBox.h"

/** The editor of one "MIDIOUTPUT" node: port, message type, channel, note or
    controller number (with the standard controller's name and a warning for
    controllers with a special purpose) and, for notes with length, the note
    length. Re-bound with setOutputTree to whichever node is shown; it writes
    the node directly, without the undo manager. Message thread only. */
class MIDIOutputComponent : public juce::Component,
                            private juce::ValueTree::Listener,
                            private juce::ComboBox::Listener,
                            public juce::SettableTooltipClient
{
public:
    MIDIOutputComponent();
    ~MIDIOutputComponent() override;

    void setOutputTree (const juce::ValueTree& midiOutputNode);
    void updateMessageType();
    void updateControllerName();

    void resized() override;

    MidiOutputComboBox portBox;
    ZarvinComboBox messageTypeBox;
    PanelLabel portLabel, messageTypeLabel, channelLabel, numberLabel, noteLengthLabel;
    IntegerNumberBox channelBox, numberBox, noteLengthBox;
    LightLabel controllerNameLabel;
    juce::ImageComponent controllerWarning;
    int messageType = 0;

    /** The controller numbers with a special purpose: 0-11, 32, 64-69, 96-101, 120-127. */
    static bool isSpecialPurposeController (int number);

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ValueTree outputTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIOutputComponent)
};
