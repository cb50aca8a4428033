/*
 * Runs the LED test as a loop of show and answer. Command 1 resets the answers and lights the
 * first colour; each answer is stored and lights the next, and the last one sends both lists to
 * the wizard and opens the button page. The expected colours and the answers pair up by index, so
 * they must keep the same order.
 */
#include "diagnostics/views/HealthcheckLEDTestComponent.h"

#include "diagnostics/views/NgimuGloveHealthcheckComponent.h"
#include "gloves/NgimuGlove.h"
#include "ui/ZarvinLookAndFeel.h"

#include <algorithm>
#include <random>

namespace Healthcheck
{
// The index is shared with the swatches: entry i colours swatch i and is the answer it gives.
const std::array<juce::Colour, LEDTestComponent::numColours> LEDTestComponent::baseColours{
    juce::Colour (0xffff0000), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff),
    juce::Colour (0xffffff00), juce::Colour (0xffff00ff), juce::Colour (0xffffffff)};
const juce::Colour LEDTestComponent::noColour (0xff000000);
const juce::Colour LEDTestComponent::otherColour (0xff808080);

LEDTestComponent::LEDTestComponent (NgimuGloveHealthcheckComponent* wizard, Device* gloveUnderTest)
    : owner (wizard)
    , glove (gloveUnderTest)
    , expected (baseColours.begin(), baseColours.end())
{
    // Shuffled once per page, so restarting with command 1 repeats the same order.
    std::random_device seed;
    std::mt19937 generator (seed());
    std::shuffle (expected.begin(), expected.end(), generator);

    addAndMakeVisible (title);
    addAndMakeVisible (prompt);

    for (size_t i = 0; i < swatches.size(); ++i)
    {
        swatches[i] = std::make_unique<LEDColourButton> (baseColours[i]);
        // The index is captured by value, because the loop variable is gone when the click comes.
        swatches[i]->onClick = [this, i] { answer (baseColours[i]); };
        addAndMakeVisible (*swatches[i]);
    }

    noColourButton.setColour (juce::TextButton::buttonColourId, noColour);
    noColourButton.onClick = [this] { answer (noColour); };
    otherColourButton.setColour (juce::TextButton::buttonColourId, otherColour);
    otherColourButton.onClick = [this] { answer (otherColour); };
    addAndMakeVisible (noColourButton);
    addAndMakeVisible (otherColourButton);

    progressBar.setColour (juce::ProgressBar::backgroundColourId, findColour (ZarvinLookAndFeel::grey2ColourId));
    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xffffa500));
    addAndMakeVisible (progressBar);
}

// Other command ids leave a running test as it is.
void LEDTestComponent::handleCommandMessage (int commandId)
{
    if (commandId != 1)
        return;

    answers.clear();
    answerIndex = 0;
    progress = 0.0;
    showOnLed (expected.front());
}

void LEDTestComponent::answer (juce::Colour colour)
{
    if (answerIndex >= expected.size())
        return; // the test is over; a late click changes nothing

    answers.push_back (colour);
    ++answerIndex;
    // The progress bar holds a reference to this value, so assigning it is enough. One answer of
    // six gives about 0.17, the sixth gives 1.
    progress = (double) answerIndex / (double) numColours;

    if (answerIndex == expected.size())
    {
        // Ends the test with black on the LED, and hands over the results before the page changes.
        showOnLed (noColour);
        owner->setLedResults (expected, answers);
        owner->showPage (NgimuGloveHealthcheckComponent::buttonPage);
    }
    else
    {
        showOnLed (expected[answerIndex]);
    }
}

// The cast yields null for a null device or another kind of device; the colour is then not sent,
// but the test carries on.
void LEDTestComponent::showOnLed (juce::Colour colour)
{
    // Without a board link the glove skips the command and only records the colour.
    if (auto* ngimuGlove = dynamic_cast<NgimuGlove*> (glove))
        ngimuGlove->setLedColour (colour);
}

void LEDTestComponent::paint (juce::Graphics& g)
{
    paintPageBackground (*this, g);
}

void LEDTestComponent::resized()
{
    const int w = getWidth();
    Column column (w, getHeight(), 90);
    title.setBounds (column.take (10, w - 20, (int) titleFontHeight));
    column.gap (60);
    prompt.setBounds (column.take (0, w, 30));
    column.gap (30);

    const auto block = column.takeCentred (280, 180);

    // Three swatches to a row, 100 px apart: index 4 lands in column 1, row 1. Two steps plus an
    // 80 px swatch give the block's 280 by 180.
    for (int i = 0; i < numColours; ++i)
        swatches[(size_t) i]->setBounds (block.getX() + (i % 3) * 100, block.getY() + (i / 3) * 100, 80, 80);

    column.gap (20);
    const auto row = column.takeCentred (280, 30);
    noColourButton.setBounds (row.getX(), row.getY(), 130, 30);
    otherColourButton.setBounds (row.getRight() - 130, row.getY(), 130, 30);

    // Placed from the bottom edge, independent of the column above.
    progressBar.setBounds (10, getHeight() - 40, w - 20, 20);
}
} // namespace Healthcheck
