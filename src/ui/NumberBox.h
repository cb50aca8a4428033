#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/CallOutMessage.h"
#include "ui/ZarvinLookAndFeel.h"

#include <limits>
#include <type_traits>

/** A label whose editor is centred and takes at most 10 characters of a number. */
template <typename T>
class NumericLabel : public juce::Label
{
public:
    NumericLabel() = default;

protected:
    juce::TextEditor* createEditorComponent() override
    {
        auto* editor = juce::Label::createEditorComponent();
        editor->setJustification (juce::Justification::centred);
        editor->setInputRestrictions (10, std::is_integral<T>::value ? "-0123456789" : "-0123456789.");
        return editor;
    }
};

/** A number entry box bound to a juce::Value that refuses numbers outside its range and explains
    the refusal in a call-out. Owners use IntegerNumberBox or FloatNumberBox. */
template <typename T>
class NumberBox : public juce::Component, private juce::Value::Listener
{
public:
    NumberBox()
    {
        value = T();
        label.setEditable (true, false, false);
        label.setJustificationType (juce::Justification::centred);
        label.setFont (ZarvinLookAndFeel::getStrongFont());
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
        label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xff555555));
        label.setColour (juce::Label::outlineColourId, juce::Colour (0x33ffffff));
        label.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
        label.onTextChange = [this] { textEntered (label.getText()); };
        addAndMakeVisible (label);
        value.addListener (this);
    }

    ~NumberBox() override { value.removeListener (this); }

    /** Sets the bounds and the message shown for a number outside them (empty: the standard one). */
    void setRange (T newMinimum, T newMaximum, const juce::String& message)
    {
        minimum = newMinimum;
        maximum = newMaximum;
        rangeMessage = message;
    }

    void resized() override { label.setBounds (getLocalBounds()); }

    /** The text that explains a number outside the range. */
    juce::String getRangeMessage() const
    {
        if (rangeMessage.isNotEmpty())
            return rangeMessage;

        return "Values must be between " + juce::String (minimum) + " and " + juce::String (maximum);
    }

    NumericLabel<T> label;
    juce::Value value;
    T minimum = std::is_integral<T>::value ? std::numeric_limits<T>::min() : -std::numeric_limits<T>::max();
    T maximum = std::numeric_limits<T>::max();
    juce::String rangeMessage;

protected:
    /** Called after every edit with the label's text. */
    virtual void textEntered (const juce::String& text) = 0;

    /** Shows the range message; a seam for tests. */
    virtual void showMessage (const juce::String& text) { showCallOutMessage (*this, text); }

    virtual juce::String formatValue() const = 0;

    void showValue() { label.setText (formatValue(), juce::dontSendNotification); }

private:
    void valueChanged (juce::Value&) override { showValue(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberBox)
};

/** An integer box: leading zeros are dropped, anything but an optional minus and digits is
    refused silently, numbers outside the range are refused with the range message. */
class IntegerNumberBox : public NumberBox<int>
{
public:
    IntegerNumberBox() { showValue(); }

protected:
    void textEntered (const juce::String& text) override;
    juce::String formatValue() const override;
};

/** A float box shown with two decimals; a leading plus is dropped, the number is read from the
    digits, points, commas and minus signs of the text (so unreadable text reads as 0). */
class FloatNumberBox : public NumberBox<float>
{
public:
    FloatNumberBox() { showValue(); }

    /** Stores the number as a double in value. */
    void setValue (float newValue);

    int decimalPlaces = 2;

protected:
    void textEntered (const juce::String& text) override;
    juce::String formatValue() const override;
};
