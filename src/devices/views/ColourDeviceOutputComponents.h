#pragma once

#include "devices/views/DeviceOutputComponent.h"
#include "ui/NumberBox.h"

#include <juce_gui_extra/juce_gui_extra.h>

/** The colour call-out the colour editors open: a colour selector (colour at
    the top, editable colour, colour space) pointing at the whole editor; the
    call-out owns the selector, the editor listens to it. The colours are those
    of the device the editor's node names: no call-out opens while that device
    is not in the device list, and the call-out closes as soon as it leaves.
    Returns the selector (null when none opened), kept by the editor to
    recognise its change messages and to close it (closeColourCallOut). */
juce::Component::SafePointer<juce::ColourSelector>
showColourCallOut (DeviceOutputComponent& editor, juce::ChangeListener& listener, juce::Colour colour);

/** Stops listening to the selector of a call-out still open and closes it. */
void closeColourCallOut (juce::Component::SafePointer<juce::ColourSelector>& selector, juce::ChangeListener& listener);

/** A solid LED colour; the value is the colour as lower-case hexadecimal text. */
class ColourSelectorDeviceOutputComponent : public DeviceOutputComponent,
                                            private juce::Button::Listener,
                                            private juce::ChangeListener
{
public:
    ColourSelectorDeviceOutputComponent();
    ~ColourSelectorDeviceOutputComponent() override;

    void setValue (juce::var value) override;
    void resized() override;
    /** What a colour chosen in the call-out does; public for tests. */
    void colourChosen (juce::Colour chosen);

    juce::uint32 colour = 0xffffff00;
    juce::Component::SafePointer<juce::ColourSelector> openSelector;
    juce::TextButton colourButton;
    BoldLabel colourLabel;

private:
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
};

/** A colour and one number (fade time, rate ...) on a slider. */
class ColourSelectorWithParameterDeviceOutputComponent : public DeviceOutputComponent,
                                                         private juce::Button::Listener,
                                                         private juce::ChangeListener,
                                                         private juce::Slider::Listener
{
public:
    ColourSelectorWithParameterDeviceOutputComponent (const juce::String& parameterName, double minimum,
                                                      double maximum);
    ~ColourSelectorWithParameterDeviceOutputComponent() override;

    void setValue (juce::var value) override;
    void resized() override;
    void colourChosen (juce::Colour chosen);

    juce::uint32 colour = 0xffffff00;
    float parameter = 0.0f;
    juce::Component::SafePointer<juce::ColourSelector> openSelector;
    juce::TextButton colourButton;
    juce::Slider parameterSlider;
    BoldLabel colourLabel, parameterLabel;

private:
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void sliderValueChanged (juce::Slider*) override;
};

/** Two colours and the two values between which an input moves from one to the other. */
class ColourGradientDeviceOutputComponent : public DeviceOutputComponent,
                                            private juce::Button::Listener,
                                            private juce::ChangeListener,
                                            private juce::Value::Listener
{
public:
    ColourGradientDeviceOutputComponent();
    ~ColourGradientDeviceOutputComponent() override;

    void setValue (juce::var value) override;
    void resized() override;
    /** A colour chosen for colour 1 (index 0) or colour 2 (index 1). */
    void colourChosen (int index, juce::Colour chosen);

    juce::uint32 colour1 = 0, colour2 = 0;
    float value1 = 1.0f, value2 = 127.0f;
    juce::Component::SafePointer<juce::ColourSelector> openSelector1;
    juce::Component::SafePointer<juce::ColourSelector> openSelector2;
    juce::TextButton colourButton1, colourButton2;
    FloatNumberBox valueBox1;
    LightLabel valueLabel1;
    FloatNumberBox valueBox2;
    LightLabel valueLabel2;
    BoldLabel colourLabel1, colourLabel2;

private:
    void writeValue();
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void valueChanged (juce::Value&) override;

    bool showing = false;
};
