/*
 * Styles a label and paints its text itself, on one line in a framed field. The constructor
 * applies the dark style and the other two styles overwrite part of it, so what they leave out
 * keeps its earlier value.
 */
#include "ui/TextBox.h"

#include "ui/ZarvinLookAndFeel.h"

TextBox::TextBox()
{
    // A single click edits, a double click adds nothing, and losing focus keeps the typed text.
    setEditable (true, false, false);
    setFont (ZarvinLookAndFeel::getStrongFont());
    setDarkStyle();
}

void TextBox::setDarkStyle()
{
    setColour (backgroundColourId, juce::Colour (0x12ffffff));
    setColour (backgroundWhenEditingColourId, juce::Colour (0xff555555));
    setColour (outlineColourId, juce::Colour (0x00000000));
    setColour (outlineWhenEditingColourId, juce::Colour (0xffffa500));
    setColour (textColourId, juce::Colour (0xffffffff));
    setColour (textWhenEditingColourId, juce::Colour (0xffffffff));
}

void TextBox::setLightStyle()
{
    // Text and outline colours are left alone, so a caller that needs dark text sets it itself.
    setColour (backgroundColourId, juce::Colour (0x26000000));
    setColour (backgroundWhenEditingColourId, juce::Colour (0xffa2a2a2));
}

void TextBox::setHeaderStyle()
{
    setColour (backgroundColourId, juce::Colour (0x00000000));
    setColour (backgroundWhenEditingColourId, findColour (ZarvinLookAndFeel::grey6ColourId));
    setColour (outlineColourId, juce::Colour (0x33000000));
    setColour (textColourId, juce::Colour (0xff000000));
}

juce::String TextBox::getEditableText()
{
    // This is the committed text, without what is being typed in an open editor; paint() draws
    // whatever is returned here.
    return getText();
}

void TextBox::paint (juce::Graphics& g)
{
    // Both kinds of click count, so the field disappears only when neither of them starts editing.
    const auto editable = isEditableOnSingleClick() || isEditableOnDoubleClick();

    // A box that cannot be edited shows no field, only its text, as readable as an editable one's.
    if (editable)
    {
        g.fillAll (findColour (backgroundColourId));
        g.setColour (findColour (isBeingEdited() ? outlineWhenEditingColourId : outlineColourId));
        g.drawRect (getLocalBounds(), 1);
    }

    g.setColour (findColour (textColourId));
    g.setFont (getFont());
    // Drawn even while the editor covers it.
    g.drawFittedText (getEditableText(), juce::Rectangle<int> (5, 0, getWidth(), getHeight()),
                      juce::Justification::centredLeft, 1);
}
