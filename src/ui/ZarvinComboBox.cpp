/*
 * Applies one of two colour sets to a combo box. Both styles go through applyStyle(), which writes
 * the same five colours each time, so switching leaves nothing of the other style behind.
 */
#include "ui/ZarvinComboBox.h"

#include "ui/ZarvinLookAndFeel.h"

ZarvinComboBox::ZarvinComboBox()
{
    setDarkStyle();
}

void ZarvinComboBox::setDarkStyle()
{
    applyStyle (true);
}

void ZarvinComboBox::setLightStyle()
{
    applyStyle (false);
}

void ZarvinComboBox::applyStyle (bool dark)
{
    // Set first, because getStyleTextColour() below reads it.
    isDark = dark;
    setColour (backgroundColourId, juce::Colour (0x00000000));
    setColour (outlineColourId,
               findColour (dark ? ZarvinLookAndFeel::whiteTint1ColourId : ZarvinLookAndFeel::blackTintColourId));
    setColour (textColourId, getStyleTextColour());
    setColour (buttonColourId,
               findColour (dark ? ZarvinLookAndFeel::whiteTint1ColourId : ZarvinLookAndFeel::grey2ColourId));
    setColour (arrowColourId, findColour (ZarvinLookAndFeel::grey5ColourId));
}

juce::Colour ZarvinComboBox::getStyleTextColour() const
{
    return isDark ? juce::Colour (0xffffffff) : juce::Colour (0xff000000);
}
