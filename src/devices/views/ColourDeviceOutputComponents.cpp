/*
 * Lets the user edit device output values that carry a colour: a colour alone, a colour with one
 * number, or two colours with two numbers. A value comes in through setValue(), is decoded into
 * plain members, and resized() copies those members into the controls. Changes go the other way: a
 * button opens a colour call-out, the selector's change message reaches changeListenerCallback(),
 * and colourChosen() stores the colour and passes the encoded result to setOutputValue(). Each
 * editor remembers the selectors it opened, because the call-out owns them and they may vanish
 * first; its destructor closes whatever is still open.
 */
#include "devices/views/ColourDeviceOutputComponents.h"

#include "devices/views/DeviceWindow.h"
#include "gloves/DeviceOutputValue.h"
#include "ui/ZarvinLookAndFeel.h"

juce::Component::SafePointer<juce::ColourSelector>
showColourCallOut (DeviceOutputComponent& editor, juce::ChangeListener& listener, juce::Colour colour)
{
    // Looked up afresh on each opening, so an editor whose device has left the list opens nothing
    // and the caller stores a null pointer.
    auto device = editor.findDevice();

    if (device == nullptr)
        return nullptr;

    auto selector = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourAtTop |
                                                            juce::ColourSelector::editableColour |
                                                            juce::ColourSelector::showColourspace);
    selector->setName ("background");
    // The colour is set before the listener is added: a ChangeBroadcaster without listeners queues
    // no message, so merely opening the call-out does not report a choice.
    selector->setCurrentColour (colour);
    // Alpha 0 makes the selector's background fully transparent, so what lies behind it shows
    // through.
    selector->setColour (juce::ColourSelector::backgroundColourId, juce::Colour (0x00000000));
    selector->setSize (300, 400);
    selector->addChangeListener (&listener);
    // Taken before the move below, which leaves the unique_ptr empty. The SafePointer does not own
    // the selector and turns null by itself when the call-out deletes it.
    juce::Component::SafePointer<juce::ColourSelector> shown (selector.get());
    DeviceWindow::launchCallOut (*device, std::move (selector), editor.getScreenBounds());
    return shown;
}

// Does nothing but clear the pointer when no call-out was opened or its selector is already
// deleted, so destructors can call it unconditionally.
void closeColourCallOut (juce::Component::SafePointer<juce::ColourSelector>& selector, juce::ChangeListener& listener)
{
    if (auto* shown = selector.getComponent())
    {
        // Its change messages are delivered later: none may reach a listener that has gone.
        shown->removeChangeListener (&listener);

        if (auto* box = shown->findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    }

    // dismiss() closes the box later, not inside the call, so the selector may still exist here;
    // clearing the pointer makes the editor forget it at once.
    selector = nullptr;
}

namespace
{
void useColourLabelLook (juce::Label& label)
{
    // The colour is looked up once and then fixed on the label. The constructors call this before
    // the label has a parent, so the lookup goes to the label's own look and feel.
    label.setColour (juce::Label::textColourId, label.findColour (ZarvinLookAndFeel::grey5ColourId));
}

juce::String toHexText (juce::uint32 argb)
{
    // The cast keeps all 32 bits, and toHexString writes them as unsigned: 0xffff8000 becomes
    // "ffff8000", which setValue() reads back to the same number.
    return juce::String::toHexString ((int) argb);
}
} // namespace

//==============================================================================
ColourSelectorDeviceOutputComponent::ColourSelectorDeviceOutputComponent()
{
    colourLabel.setText ("Colour", juce::dontSendNotification);
    useColourLabelLook (colourLabel);
    colourButton.addListener (this);
    addAndMakeVisible (colourButton);
    addAndMakeVisible (colourLabel);
}

ColourSelectorDeviceOutputComponent::~ColourSelectorDeviceOutputComponent()
{
    // Closed first, while the editor is still whole: the selector holds a plain pointer to this
    // listener.
    closeColourCallOut (openSelector, *this);
    colourButton.removeListener (this);
}

void ColourSelectorDeviceOutputComponent::setValue (juce::var value)
{
    colour = (juce::uint32) value.toString().getHexValue32();
    // Called for its side effect of recolouring the button. setOutputValue() is not called on this
    // path, so showing a value does not write it back.
    resized();
}

void ColourSelectorDeviceOutputComponent::resized()
{
    // Colouring happens here as well as layout, so setValue() needs only this one call to show a
    // new colour.
    colourButton.setColour (juce::TextButton::buttonColourId, juce::Colour (colour));
    colourLabel.setBounds (0, 0, 60, 20);
    colourButton.setBounds (110, 0, 150, 20);
}

void ColourSelectorDeviceOutputComponent::buttonClicked (juce::Button*)
{
    openSelector = showColourCallOut (*this, *this, juce::Colour (colour));
}

void ColourSelectorDeviceOutputComponent::colourChosen (juce::Colour chosen)
{
    // The stored colour is made opaque whatever alpha arrives: 0x80ff0000 becomes 0xffff0000 and
    // is written as "ffff0000".
    colour = chosen.withAlpha ((juce::uint8) 255).getARGB();
    colourButton.setColour (juce::TextButton::buttonColourId, juce::Colour (colour));
    setOutputValue (toHexText (colour));
    repaint();
}

void ColourSelectorDeviceOutputComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the selector opened last counts; the null test comes first because a closed call-out
    // leaves the pointer empty.
    if (openSelector != nullptr && source == openSelector.getComponent())
        colourChosen (openSelector->getCurrentColour());
}

//==============================================================================
ColourSelectorWithParameterDeviceOutputComponent::ColourSelectorWithParameterDeviceOutputComponent (
    const juce::String& parameterName, double minimum, double maximum)
{
    colourLabel.setText ("Colour", juce::dontSendNotification);
    parameterLabel.setText (parameterName, juce::dontSendNotification);
    useColourLabelLook (colourLabel);
    parameterSlider.setRange (minimum, maximum);
    parameterSlider.setNumDecimalPlacesToDisplay (2);
    parameterSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 20);
    // Added after the range is set, so setting up the slider cannot reach sliderValueChanged() and
    // write a value.
    parameterSlider.addListener (this);
    colourButton.addListener (this);

    for (auto* child :
         std::initializer_list<juce::Component*>{&colourButton, &parameterSlider, &colourLabel, &parameterLabel})
        addAndMakeVisible (child);
}

ColourSelectorWithParameterDeviceOutputComponent::~ColourSelectorWithParameterDeviceOutputComponent()
{
    closeColourCallOut (openSelector, *this);
    colourButton.removeListener (this);
    parameterSlider.removeListener (this);
}

void ColourSelectorWithParameterDeviceOutputComponent::setValue (juce::var value)
{
    juce::Colour decoded;
    // Fills both members from the one value. The parameter stays as decoded even if the slider,
    // held to its range, shows a different number.
    DeviceOutputValue::decodeColourWithParameter (value, decoded, parameter);
    colour = decoded.getARGB();
    // Without dontSendNotification, showing a value would run sliderValueChanged() and write it
    // back as if the user had moved the slider.
    parameterSlider.setValue (parameter, juce::dontSendNotification);
    resized();
}

void ColourSelectorWithParameterDeviceOutputComponent::resized()
{
    // Labels shrink with a narrow editor but stop at 100 pixels, which leaves a gap of 10 before
    // the controls at x = 110.
    const int w = juce::jmin (getWidth(), 100);
    colourLabel.setBounds (0, 0, w, 20);
    parameterLabel.setBounds (0, 25, w, 20);
    colourButton.setColour (juce::TextButton::buttonColourId, juce::Colour (colour));
    colourButton.setBounds (110, 0, 150, 20);
    parameterSlider.setBounds (110, 25, 150, 20);
}

void ColourSelectorWithParameterDeviceOutputComponent::buttonClicked (juce::Button*)
{
    openSelector = showColourCallOut (*this, *this, juce::Colour (colour));
}

void ColourSelectorWithParameterDeviceOutputComponent::colourChosen (juce::Colour chosen)
{
    colour = chosen.withAlpha ((juce::uint8) 255).getARGB();
    colourButton.setColour (juce::TextButton::buttonColourId, juce::Colour (colour));
    // The output value holds colour and number together, so a new colour is encoded with the
    // current parameter, just as sliderValueChanged() encodes a new parameter with the current
    // colour.
    setOutputValue (DeviceOutputValue::encodeColourWithParameter (juce::Colour (colour), parameter));
    repaint();
}

void ColourSelectorWithParameterDeviceOutputComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (openSelector != nullptr && source == openSelector.getComponent())
        colourChosen (openSelector->getCurrentColour());
}

void ColourSelectorWithParameterDeviceOutputComponent::sliderValueChanged (juce::Slider*)
{
    parameter = (float) parameterSlider.getValue();
    setOutputValue (DeviceOutputValue::encodeColourWithParameter (juce::Colour (colour), parameter));
}

//==============================================================================
ColourGradientDeviceOutputComponent::ColourGradientDeviceOutputComponent()
{
    // Starting colours come from the look and feel and replace the zeros of the member
    // initialisers until setValue() supplies others.
    colour1 = findColour (ZarvinLookAndFeel::tealColourId).getARGB();
    colour2 = findColour (ZarvinLookAndFeel::blueColourId).getARGB();

    colourLabel1.setText ("Colour 1", juce::dontSendNotification);
    colourLabel2.setText ("Colour 2", juce::dontSendNotification);
    useColourLabelLook (colourLabel1);
    useColourLabelLook (colourLabel2);

    for (auto* label : {&valueLabel1, &valueLabel2})
    {
        label->setText ("Value", juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centredRight);
    }

    colourButton1.addListener (this);
    colourButton2.addListener (this);
    valueBox1.value.addListener (this);
    valueBox2.value.addListener (this);

    for (auto* child : std::initializer_list<juce::Component*>{&colourButton1, &colourButton2, &valueBox1, &valueLabel1,
                                                               &valueBox2, &valueLabel2, &colourLabel1, &colourLabel2})
        addAndMakeVisible (child);

    // Puts the starting colours and values into the controls. The editor has no size yet, so fit()
    // gives every control an empty area until the first real layout.
    resized();
}

ColourGradientDeviceOutputComponent::~ColourGradientDeviceOutputComponent()
{
    // Each colour has its own call-out, and both may need closing before the listeners and members
    // go.
    closeColourCallOut (openSelector1, *this);
    closeColourCallOut (openSelector2, *this);
    colourButton1.removeListener (this);
    colourButton2.removeListener (this);
    valueBox1.value.removeListener (this);
    valueBox2.value.removeListener (this);
}

void ColourGradientDeviceOutputComponent::setValue (juce::var value)
{
    juce::Colour c1, c2;
    DeviceOutputValue::decodeColourGradient (value, c1, c2, value1, value2);
    colour1 = c1.getARGB();
    colour2 = c2.getARGB();
    // Also refills the number boxes, so all four decoded members must be set before this call.
    resized();
}

void ColourGradientDeviceOutputComponent::resized()
{
    {
        // Showing the values is not the user's change.
        const juce::ScopedValueSetter<bool> quiet (showing, true);
        // Every layout writes the members into the boxes, so valueChanged() has to store an edit
        // in value1 or value2, or the next resize would undo it.
        valueBox1.setValue (value1);
        valueBox2.setValue (value2);
    }

    colourButton1.setColour (juce::TextButton::buttonColourId, juce::Colour (colour1));
    colourButton2.setColour (juce::TextButton::buttonColourId, juce::Colour (colour2));

    const auto fit = [this] (juce::Component& c, int x, int y, int w, int h)
    {
        // Cuts a control at the editor's right and bottom edges and never passes a negative size.
        // In an editor 230 wide, the box at x = 210 gets min (50, 20) = 20; at a width of 100, the
        // button at x = 110 gets max (0, -10) = 0.
        c.setBounds (x, y, juce::jmax (0, juce::jmin (w, getWidth() - x)),
                     juce::jmax (0, juce::jmin (h, getHeight() - y)));
    };

    fit (colourLabel1, 0, 0, 60, 20);
    fit (colourLabel2, 0, 25, 60, 20);
    fit (colourButton1, 110, 0, 50, 20);
    fit (valueLabel1, 160, 0, 50, 20);
    fit (valueBox1, 210, 0, 50, 20);
    fit (colourButton2, 110, 29, 50, 20);
    fit (valueLabel2, 160, 29, 50, 20);
    fit (valueBox2, 210, 29, 50, 20);
}

void ColourGradientDeviceOutputComponent::writeValue()
{
    setOutputValue (
        DeviceOutputValue::encodeColourGradient (juce::Colour (colour1), juce::Colour (colour2), value1, value2));
}

void ColourGradientDeviceOutputComponent::valueChanged (juce::Value& changed)
{
    // A call made while resized() is filling the boxes is dropped here and writes nothing.
    if (showing)
        return;

    // Compared by source, not by address: juce::Value hands its listeners a temporary copy, so
    // &changed would match neither box.
    if (changed.refersToSameSourceAs (valueBox1.value))
        value1 = (float) valueBox1.value.getValue();
    else
        value2 = (float) valueBox2.value.getValue();

    writeValue();
}

void ColourGradientDeviceOutputComponent::buttonClicked (juce::Button* button)
{
    if (button == &colourButton1)
        openSelector1 = showColourCallOut (*this, *this, juce::Colour (colour1));
    else
        openSelector2 = showColourCallOut (*this, *this, juce::Colour (colour2));
}

void ColourGradientDeviceOutputComponent::colourChosen (int index, juce::Colour chosen)
{
    // As in the other editors, the stored colour is always opaque. Index 0 picks the first colour
    // and its button; any other index picks the second.
    const auto opaque = chosen.withAlpha ((juce::uint8) 255).getARGB();
    (index == 0 ? colour1 : colour2) = opaque;
    (index == 0 ? colourButton1 : colourButton2).setColour (juce::TextButton::buttonColourId, juce::Colour (opaque));
    writeValue();
    repaint();
}

void ColourGradientDeviceOutputComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Both buttons share this listener, so the source tells which colour was edited; a message
    // from neither remembered selector is ignored.
    if (openSelector1 != nullptr && source == openSelector1.getComponent())
        colourChosen (0, openSelector1->getCurrentColour());
    else if (openSelector2 != nullptr && source == openSelector2.getComponent())
        colourChosen (1, openSelector2->getCurrentColour());
}
