#pragma once

#include "ui/IconButton.h"
#include "ui/MidiOutputComboBox.h"
#include "ui/NumberBox.h"
#include "ui/ZarvinTextButton.h"

/** The header controls both instrument pages share, bound to the instrument
    tree without undo. Message thread only. */
namespace InstrumentHeader
{
/** A grey caption on the light header. */
void setUpLabel (juce::Label& label, const juce::String& text, juce::Justification justification, int helpText);

/** A black-text push button on the light header. */
void setUpButton (ZarvinTextButton& button, const juce::String& text, int helpText);

/** Bound to the property that ends the notes when the scene is left: orange
    while it is false, that is while notes sound on into the next scene. */
void setUpSustainButton (IconButton& button, const juce::ValueTree& instrument, const juce::Identifier& property,
                         int helpText);

/** The channel box (1 to 16), its "MIDI Channel" caption, "to" and the port box. */
void setUpChannelAndPort (const juce::ValueTree& instrument, IntegerNumberBox& channelBox, juce::Label& channelLabel,
                          juce::Label& toLabel, MidiOutputComboBox& portBox);

/** Cuts slices off a header row, each at most what is left; an inset slice
    loses 1 px on every side. */
struct Slicer
{
    juce::Rectangle<int>& area;

    juce::Rectangle<int> right (int width, bool inset);
    juce::Rectangle<int> left (int width, bool inset);
};
} // namespace InstrumentHeader
