/*
 * Tracks the lowest and highest value seen and paints their difference as a bar with its number.
 * update() widens the limits, and a double click puts them back to their starting values.
 */
#include "diagnostics/views/SensorRangeIndicator.h"

#include "ui/ZarvinLookAndFeel.h"

SensorRangeIndicator::SensorRangeIndicator() = default;

void SensorRangeIndicator::update (float value)
{
    // The limits start crossed, at 1 and 0, so a first value of 0.4 must pass both tests to set
    // both; an else would break that. This relies on values between 0 and 1.
    if (value > maximum)
        maximum = value;

    if (value < minimum)
        minimum = value;

    repaint();
}

float SensorRangeIndicator::getRange() const noexcept
{
    return juce::jmax (0.0f, maximum - minimum);
}

void SensorRangeIndicator::mouseDoubleClick (const juce::MouseEvent&)
{
    minimum = 1.0f;
    maximum = 0.0f;
}

void SensorRangeIndicator::paint (juce::Graphics& g)
{
    const auto range = getRange();
    const int w = getWidth(), h = getHeight();
    // With range 0.25 and height 56, the bar starts at y = 42 and is 14 high.
    const int top = (int) ((1.0f - range) * (float) h);

    g.fillAll (findColour (ZarvinLookAndFeel::grey2ColourId));
    g.setColour (findColour (ZarvinLookAndFeel::tealColourId));
    g.fillRect (0, top, w, juce::jmax (h - top, 0));
    g.setColour (juce::Colours::white);
    g.drawText (juce::String (range, 2), 0, 10, w, 20, juce::Justification::centred, false);
}
