/*
 * Fills a fixed grid with swatches that write their colour into the palette when pressed. The
 * constructor builds the colours, then one swatch for each, and sizes the palette last, because
 * setSize triggers resized, which places the swatches that exist by then.
 */
#include "ui/ColourPalette.h"

Swatch::Swatch (ColourPalette& owner)
    : palette (owner)
{
}

void Swatch::setColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void Swatch::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillRect (1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 2));
}

void Swatch::mouseDown (const juce::MouseEvent&)
{
    palette.selectedColour = colour;
}

ColourPalette::ColourPalette()
{
    for (auto grey :
         {0xff000000u, 0xff333333u, 0xff808080u, 0xff999999u, 0xffb2b2b2u, 0xffccccccu, 0xffe6e6e6u, 0xffffffffu})
        colours.add (juce::Colour (grey));

    // The hue stops at 31/32 of 0.9, about 0.87, so the last swatch does not come back round to
    // the first one's red.
    for (int i = 0; i < 32; ++i)
        colours.add (juce::Colour ((float) i / 32.0f * 0.9f, 0.5f, 1.0f, (juce::uint8) 255));

    for (auto colour : colours)
    {
        auto* swatch = swatches.add (new Swatch (*this));
        swatch->setColour (colour);
        addAndMakeVisible (swatch);
    }

    setSize (2 * margin + gap * (columns - 1) + swatchSize * columns,
             2 * margin + rows * swatchSize + (rows - 1) * gap);
}

void ColourPalette::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void ColourPalette::resized()
{
    // Index 10 lands in column 2, row 1, at x = 39, y = 21.
    for (int i = 0; i < swatches.size(); ++i)
        swatches[i]->setBounds (margin + (swatchSize + gap) * (i % columns),
                                margin + (swatchSize + gap) * (i / columns), swatchSize, swatchSize);
}
