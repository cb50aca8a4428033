/*
 * Wraps a text editor, reports its changes through onChange and turns its text into lower-case
 * words on request.
 */
#include "editors/presets/PresetSearchComponent.h"

#include "ui/ZarvinLookAndFeel.h"

PresetSearchComponent::PresetSearchComponent()
{
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::backgroundColourId, findColour (ZarvinLookAndFeel::grey2ColourId));
    editor.setColour (juce::TextEditor::outlineColourId, findColour (ZarvinLookAndFeel::grey6ColourId));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffffa500));
    editor.setTextToShowWhenEmpty ("Search...", juce::Colours::white);
    // onChange is looked up at each change, so it may be assigned after construction or left
    // empty.
    editor.onTextChange = [this]
    {
        if (onChange)
            onChange();
    };
    addAndMakeVisible (editor);
}

juce::StringArray PresetSearchComponent::splitSearchWords (const juce::String& text)
{
    juce::StringArray words;
    // For example, Warm "Analog Pad" gives warm and "analog pad", the second with its quotes.
    // Empty text gives no words; two blanks in a row give an empty word between them.
    words.addTokens (text.toLowerCase(), " \n\r\t", "\"");
    return words;
}

juce::StringArray PresetSearchComponent::getSearchWords() const
{
    return splitSearchWords (editor.getText());
}

void PresetSearchComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey1ColourId));
}

void PresetSearchComponent::resized()
{
    editor.setBounds (getLocalBounds());
}
