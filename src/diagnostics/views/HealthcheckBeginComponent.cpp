/*
 * Builds the opening page of the wizard and starts the test from it. Either button leads to begin,
 * which hands the tester's name to the wizard, switches to the flex page and then asks the
 * analysis page to start capturing with or without the timer. The layout measures the wrapped
 * introduction first, because the starting height of the whole column depends on it.
 */
#include "diagnostics/views/HealthcheckBeginComponent.h"

#include "diagnostics/views/NgimuGloveAnalysisComponent.h"
#include "diagnostics/views/NgimuGloveHealthcheckComponent.h"
#include "ui/Icons.h"

namespace Healthcheck
{
const char* const BeginComponent::introduction =
    "This health check will test your glove and save the results to a file, which can be sent to the Orbek team "
    "for analysis. \n\nPlease make sure your glove is connected by USB for this test.\n\nIn the first test, simply "
    "open and close your hand once a second to display the range of the sensors to the software. After 20 seconds, "
    "you will be taken to screens which will test your LED, button and vibration motor.\n\nPress begin below when "
    "you are ready. Choose the option with Timer to get the best reading of your flex sensors";

// The icon keeps the address it is given, so the path in the icon table must outlive this page.
BeginComponent::BeginComponent (NgimuGloveHealthcheckComponent* wizard)
    : owner (wizard)
    , icon (&Icons::get (Icons::gloveInspector), juce::Colour (0xffff0000))
{
    addAndMakeVisible (title);
    addAndMakeVisible (icon);

    introductionText.setMultiLine (true, true);
    introductionText.setReadOnly (true);
    introductionText.setCaretVisible (false);
    introductionText.setJustification (juce::Justification::centred);
    introductionText.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0));
    introductionText.setColour (juce::TextEditor::outlineColourId, juce::Colour (0));
    introductionText.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0));
    // A TextEditor applies its text colour to text as it is inserted, so this has to come before
    // setText.
    introductionText.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    introductionText.setText (introduction, false);
    addAndMakeVisible (introductionText);

    nameLabel.setText ("Name (optional):", juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (nameField);

    beginWithTimer.onClick = [this] { begin (true); };
    beginWithoutTimer.onClick = [this] { begin (false); };
    addAndMakeVisible (beginWithTimer);
    addAndMakeVisible (beginWithoutTimer);
}

// The name is stored before the page changes. The analysis page is fetched only after the flex
// page is shown, and without one no capture starts.
void BeginComponent::begin (bool withTimer)
{
    owner->setTesterName (nameField.getText());
    owner->showPage (NgimuGloveHealthcheckComponent::flexPage);

    if (auto analysis = owner->getAnalysisPage())
        analysis->beginCapture (withTimer);
}

void BeginComponent::paint (juce::Graphics& g)
{
    paintPageBackground (*this, g);
}

void BeginComponent::resized()
{
    const int w = getWidth();

    // The introduction is as tall as its text at its width; the page starts higher when that
    // would push the buttons off it.
    introductionText.setSize (juce::jmax (0, w - 300), introductionText.getHeight());
    // The text height depends on where lines wrap, so the width above must be set before this is
    // read.
    const int introductionHeight =
        introductionText.getTextHeight() + introductionText.getBorder().getTopAndBottom() + 2;
    // Sums the items and gaps placed below, 317 px plus the introduction. A change to any size or
    // gap there must be made here too.
    const int pageHeight = (int) titleFontHeight + 30 + 100 + 30 + introductionHeight + 15 + 20 + 5 + 20 + 40 + 30;

    // Centres the page but keeps the top between 10 and 80. At height 600, an introduction of 200
    // gives (600 - 517) / 2 = 41, while one of 300 would give a negative top and gets 10.
    Column column (w, getHeight(), juce::jlimit (10, 80, (getHeight() - pageHeight) / 2));
    title.setBounds (column.take (50, w - 100, (int) titleFontHeight));
    column.gap (30);
    icon.setBounds (column.takeCentred (100, 100));
    column.gap (30);
    introductionText.setBounds (column.take (150, w - 300, introductionHeight));
    column.gap (15);
    nameLabel.setBounds (column.takeCentred (180, 20));
    column.gap (5);
    nameField.setBounds (column.takeCentred (180, 20));
    column.gap (40);
    // The buttons sit at the two ends of this row: at width 800 it runs from 250 to 550, so they
    // start at 250 and 420.
    const auto row = column.take (250, juce::jmax (0, w - 500), 30);
    beginWithTimer.setBounds (row.getX(), row.getY(), 130, 30);
    beginWithoutTimer.setBounds (row.getRight() - 130, row.getY(), 130, 30);
}
} // namespace Healthcheck
