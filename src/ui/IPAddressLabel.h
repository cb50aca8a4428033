#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/NetworkAdapters.h"
#include "ui/CallOutMessage.h"

/** An IPv4 address entry (L is TextBox or RegularLabel) bound to a juce::Value holding the text.
    A malformed address is replaced by the last valid one and explained in a call-out. */
template <typename L>
class IPAddressLabel : public juce::Component, private juce::Value::Listener
{
public:
    IPAddressLabel()
    {
        label.setEditable (true, false, false);
        label.onTextChange = [this] { textEdited(); };
        addAndMakeVisible (label);
        value.addListener (this);
    }

    ~IPAddressLabel() override { value.removeListener (this); }

    void resized() override { label.setBounds (getLocalBounds()); }

    L label;
    juce::Value value;
    juce::String lastValidText;

protected:
    /** Shows the refusal message; a seam for tests. */
    virtual void showMessage (const juce::String& text) { showCallOutMessage (*this, text); }

private:
    void textEdited()
    {
        const auto text = label.getText();

        if (isValidIPv4Address (text))
        {
            lastValidText = text;
            value = text;
            return;
        }

        label.setText (lastValidText, juce::dontSendNotification);
        showMessage ("Must be a valid IP address");
    }

    void valueChanged (juce::Value&) override
    {
        label.setText (value.toString(), juce::dontSendNotification);
        lastValidText = label.getText();
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IPAddressLabel)
};
