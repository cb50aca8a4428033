/*
 * Turns JUCE's piano keyboard into a set of toggle keys. The press is refused, so the base class
 * does not play the note, and the release flips the key in the shared keyboard state instead.
 * Listeners of that state hear of the flip, and the drawing methods receive the held state from
 * the framework as isDown. The highlighted note is kept apart from the state and affects the
 * painting only.
 */
#include "editors/instruments/MidiNoteSelectorComponent.h"

#include "ui/ZarvinLookAndFeel.h"

namespace
{
juce::Colour keyDownColour()
{
    return juce::Colour (0xffffa500);
}

/** Each channel moved five sevenths of the way towards white. */
juce::Colour mouseOverColour()
{
    const auto c = keyDownColour();
    // For the orange, red stays 255, green goes from 165 to 255 - 64 = 191 and blue from 0 to 255
    // - 182 = 73.
    const auto lift = [] (juce::uint8 channel) { return (juce::uint8) (255 - (int) ((255 - channel) * 0.71428573f)); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}
} // namespace

MidiNoteSelectorComponent::MidiNoteSelectorComponent (juce::MidiKeyboardState& state)
    : juce::MidiKeyboardComponent (state, juce::KeyboardComponentBase::horizontalKeyboard)
    , keyboardState (state)
{
    setColour (keyDownOverlayColourId, keyDownColour());
    setColour (mouseOverKeyOverlayColourId, mouseOverColour());
    setColour (upDownButtonBackgroundColourId, findColour (ZarvinLookAndFeel::grey2ColourId));
}

void MidiNoteSelectorComponent::setHighlightedNote (int note)
{
    highlightedNote = note;
    resized();
    repaint();
}

// Left empty on purpose: the base class would otherwise follow the mouse from key to key during a
// drag.
void MidiNoteSelectorComponent::mouseDrag (const juce::MouseEvent&) {}

juce::Colour MidiNoteSelectorComponent::getKeyColour (int midiNoteNumber, juce::Colour base, bool isDown,
                                                      bool isOver) const
{
    // The highlight comes before the other colours, so a key that is held or under the mouse still
    // shows it.
    if (midiNoteNumber == highlightedNote)
        return juce::Colour (highlightColour);

    auto colour = base;

    if (isDown)
        colour = colour.overlaidWith (findColour (keyDownOverlayColourId));

    // With the opaque colours set in the constructor, the later overlay covers the earlier one, so
    // a held key under the mouse shows the light orange.
    if (isOver)
        colour = colour.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    return colour;
}

bool MidiNoteSelectorComponent::mouseDownOnKey (int, const juce::MouseEvent&)
{
    // False keeps the base class from starting the note on the press.
    return false;
}

void MidiNoteSelectorComponent::mouseUpOnKey (int midiNoteNumber, const juce::MouseEvent&)
{
    // Rejects note numbers outside 0 to 127 before a MIDI message is built from them.
    if (!juce::isPositiveAndBelow (midiNoteNumber, 128))
        return;

    // The state itself says whether the key is held, so notes that the owner sets there toggle
    // correctly too. Channel 1 has to be used for the query and for both messages.
    const auto message = keyboardState.isNoteOn (1, midiNoteNumber)
                             ? juce::MidiMessage::noteOff (1, midiNoteNumber, (juce::uint8) 0)
                             : juce::MidiMessage::noteOn (1, midiNoteNumber, (juce::uint8) 127);
    // This updates the state and calls its listeners at once, whereas the state's own noteOn and
    // noteOff would also queue an event for a later audio block.
    keyboardState.processNextMidiEvent (message);
}

void MidiNoteSelectorComponent::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                               bool isDown, bool isOver, juce::Colour lineColour,
                                               juce::Colour textColour)
{
    // The framework painted the white keys' background already.
    g.setColour (getKeyColour (midiNoteNumber, juce::Colour (0x00ffffff), isDown, isOver));
    // An idle key has a fully transparent base colour, so this fill leaves the painted background
    // as it is.
    g.fillRect (area);

    const auto text = getWhiteNoteText (midiNoteNumber);

    if (text.isNotEmpty())
    {
        g.setColour (textColour);
        g.setFont (juce::Font (juce::jmin (getKeyWidth() * 0.9f, 10.0f)));
        g.drawText (text, area.withTrimmedLeft (1.0f).withTrimmedBottom (2.0f), juce::Justification::centredBottom,
                    false);
    }

    if (!lineColour.isTransparent())
    {
        g.setColour (lineColour);
        // Each white key draws only its left edge, which also closes the key before it; the last
        // key of the range has no successor and so draws its right edge as well.
        g.fillRect (area.withWidth (1.0f));

        if (midiNoteNumber == getRangeEnd())
            g.fillRect (area.withTrimmedLeft (area.getWidth() - 1.0f));
    }
}

void MidiNoteSelectorComponent::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                               bool isDown, bool isOver, juce::Colour noteFillColour)
{
    g.setColour (getKeyColour (midiNoteNumber, noteFillColour, isDown, isOver));
    g.fillRect (area);

    // The overlay hides the black key's normal colour, so a held key gets an outline in that
    // colour to keep its edge visible.
    if (isDown)
    {
        g.setColour (noteFillColour);
        g.drawRect (area);
    }
}
