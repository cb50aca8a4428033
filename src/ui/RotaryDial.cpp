/*
 * Sets up a rotary slider whose text box colours replace the look-and-feel's defaults for this
 * dial.
 */
#include "ui/RotaryDial.h"

#include "ui/ZarvinLookAndFeel.h"

RotaryDial::RotaryDial()
    : juce::Slider (juce::Slider::Rotary, juce::Slider::TextBoxBelow)
{
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 40, 16);
    setColour (juce::Label::backgroundColourId, juce::Colour (0x12ffffff));
    // The dial has no parent yet, so the greys come from the default look-and-feel and stay fixed
    // afterwards.
    setColour (juce::Label::backgroundWhenEditingColourId, findColour (ZarvinLookAndFeel::grey5ColourId));
    setColour (textBoxBackgroundColourId, findColour (ZarvinLookAndFeel::grey1ColourId));
    setColour (textBoxOutlineColourId, juce::Colour (0x33ffffff));
    setColour (textBoxTextColourId, juce::Colour (0xffffffff));
    setColour (textBoxHighlightColourId, juce::Colour (0xffffa500));
}
