/*
 * Reads the tint from the look and feel in force at construction and keeps it, whatever default is
 * installed later.
 */
#include "ui/ZarvinTextButton.h"

#include "ui/ZarvinLookAndFeel.h"

ZarvinTextButton::ZarvinTextButton()
{
    setClickingTogglesState (true);
    setColour (buttonColourId, findColour (ZarvinLookAndFeel::whiteTint1ColourId));
    setColour (buttonOnColourId, juce::Colour (0xffffa500));
    setColour (textColourOffId, juce::Colours::white);
    setColour (textColourOnId, juce::Colours::white);
}
