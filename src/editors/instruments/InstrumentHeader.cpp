/*
 * Styles the header controls of an instrument page and ties them to the instrument's properties.
 * The set-up functions work on controls the caller owns and leave their placing to the caller, who
 * can cut the bounds from a row with the slicer. Bound controls share one value with the tree, so
 * an edit on either side reaches the other without further code.
 */
#include "editors/instruments/InstrumentHeader.h"

#include "core/HelpText.h"
#include "outputs/InstrumentIds.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

namespace InstrumentHeader
{
void setUpLabel (juce::Label& label, const juce::String& text, juce::Justification justification, int helpText)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, label.findColour (ZarvinLookAndFeel::grey2ColourId));
    label.setJustificationType (justification);
    label.setTooltip (HelpText::getText (helpText));
}

void setUpButton (ZarvinTextButton& button, const juce::String& text, int helpText)
{
    button.setButtonText (text);
    // A click leaves the toggle state alone, so the button acts as a plain push button.
    button.setClickingTogglesState (false);
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff000000));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
    button.setColour (juce::TextButton::buttonColourId, button.findColour (ZarvinLookAndFeel::whiteTint2ColourId));
    button.setTooltip (HelpText::getText (helpText));
}

void setUpSustainButton (IconButton& button, const juce::ValueTree& instrument, const juce::Identifier& property,
                         int helpText)
{
    button.setClickingTogglesState (true);
    // The button's toggle state and the property become one value. The copy is needed because
    // getPropertyAsValue is not const; it refers to the same node, so clicks still reach the
    // instrument.
    button.getToggleStateValue().referTo (juce::ValueTree (instrument).getPropertyAsValue (property, nullptr));
    button.setIcon (Icons::get (Icons::instrument), 2);
    button.setTooltip (HelpText::getText (helpText));
    // The on state gets the muted tint and the off state the orange, because the property is true
    // when notes are ended.
    button.setColour (juce::TextButton::buttonOnColourId, button.findColour (ZarvinLookAndFeel::blackTintColourId));
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffffa500));
}

void setUpChannelAndPort (const juce::ValueTree& instrument, IntegerNumberBox& channelBox, juce::Label& channelLabel,
                          juce::Label& toLabel, MidiOutputComboBox& portBox)
{
    // A non-const handle to the same node, not a copy of its data.
    juce::ValueTree tree (instrument);
    channelBox.setRange (1, 16, "MIDI channel values must be between 1 and 16");
    // This must come before referTo: here it sets the box's own value, while afterwards it would
    // overwrite the channel stored in the tree.
    channelBox.value = 1;
    channelBox.value.referTo (tree.getPropertyAsValue (InstrumentIds::MidiChannel, nullptr));
    channelBox.label.setTooltip (HelpText::getText (53));
    // The header style of the light inspector header.
    channelBox.label.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    channelBox.label.setColour (juce::Label::outlineColourId, juce::Colour (0x33000000));
    channelBox.label.setColour (juce::Label::backgroundWhenEditingColourId,
                                channelBox.findColour (ZarvinLookAndFeel::grey6ColourId));

    setUpLabel (channelLabel, "MIDI Channel", juce::Justification::right, 53);
    setUpLabel (toLabel, "to", juce::Justification::right, 54);

    portBox.setLightStyle();
    auto port = tree.getPropertyAsValue (InstrumentIds::MidiOutputPort, nullptr);
    portBox.bindValue (port);
    portBox.setTooltip (HelpText::getText (54));
}

// The area is the caller's rectangle and shrinks with each call, so the order of calls sets the
// layout: the first slice from the right is the outermost. With 30 px left, a request for 50
// yields 30 and later slices are empty.
juce::Rectangle<int> Slicer::right (int width, bool inset)
{
    const auto slice = area.removeFromRight (juce::jmin (width, area.getWidth()));
    // The inset shrinks only the result: a width of 40 uses up 40 px of the row and returns 38,
    // which leaves 2 px between two inset neighbours.
    return inset ? slice.reduced (1) : slice;
}

juce::Rectangle<int> Slicer::left (int width, bool inset)
{
    const auto slice = area.removeFromLeft (juce::jmin (width, area.getWidth()));
    return inset ? slice.reduced (1) : slice;
}
} // namespace InstrumentHeader
