/*
 * Keeps the latest values in a ring and draws them as a line or a bar, depending on the width. The
 * write index marks the next slot to fill, which is also the oldest value, so both the line and
 * the bar work out their slots from it. The threshold is a shared Value: the mouse writes it and
 * the painting reads it back.
 */
#include "diagnostics/views/InputEventGraph.h"

#include "ui/ZarvinLookAndFeel.h"

InputEventGraph::InputEventGraph (juce::Value thresholdSource, bool shouldShowThreshold)
    : showThreshold (shouldShowThreshold)
{
    threshold.referTo (thresholdSource);
    // Whoever shares the threshold learns that a graph now shows it.
    threshold.getValueSource().sendChangeMessage (false);
}

void InputEventGraph::pushValue (float value)
{
    values[(size_t) writeIndex] = value;
    // Keeps the index within 0 to 49: after slot 49 comes slot 0.
    if (++writeIndex >= numValues)
        writeIndex -= numValues;
    repaint();
}

float InputEventGraph::getBarLevel() const noexcept
{
    for (int back = 1; back <= barLookBack; ++back)
    {
        // Adding numValues keeps the slot from going negative: index 3 looking back 10 reads slot
        // 43.
        const auto value = values[(size_t) ((writeIndex - back + numValues) % numValues)];
        if (value > 0.0f)
            return value;
    }
    return 0.0f;
}

void InputEventGraph::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::blackTintColourId));

    const auto w = getWidth();
    const auto h = getHeight();

    // Exactly 100 px still draws the bar.
    if (w > 100)
    {
        paintHistoryLine (g);
        return;
    }

    g.setColour (juce::Colours::white);
    if (const auto level = getBarLevel(); level > 0.0f)
    {
        // A level of 0.25 in 200 px starts at y 150 and fills the lowest 50.
        const auto y = (int) ((float) h - (float) h * level);
        g.fillRect (0, y, w, juce::jmax (0, h - y));
    }
    paintThresholdLine (g);
}

void InputEventGraph::paintHistoryLine (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    juce::Path line;

    for (int i = 0; i < numValues; ++i)
    {
        // Starts at the oldest value, so time runs left to right. At 500 px the points are 10 px
        // apart and the newest is at x 490.
        const auto value = values[(size_t) ((writeIndex + i) % numValues)];
        const juce::Point<float> point ((float) i * (w / (float) numValues), (1.0f - value) * h);
        if (i == 0)
            line.startNewSubPath (point);
        else
            line.lineTo (point);
    }

    g.setColour (juce::Colours::white);
    g.strokePath (line.createPathWithRoundedCorners (5.0f),
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    paintThresholdLine (g);
}

void InputEventGraph::paintThresholdLine (juce::Graphics& g)
{
    if (!showThreshold)
        return;

    const auto y = (float) getHeight() * (1.0f - (float) getThreshold());
    g.setColour (juce::Colour (0xffffa500));
    g.drawLine (0.0f, y, (float) getWidth(), y, 2.0f);
}

void InputEventGraph::mouseDown (const juce::MouseEvent& e)
{
    setThresholdFromMouse (e);
}

void InputEventGraph::mouseDrag (const juce::MouseEvent& e)
{
    setThresholdFromMouse (e);
}

void InputEventGraph::setThresholdFromMouse (const juce::MouseEvent& e)
{
    const auto h = (float) getHeight();
    // Without a height the division below has no meaning.
    if (h <= 0.0f)
        return;

    // Flips the y axis: a click at y 50 of 200 gives 0.75. Everything referring to the same value
    // source sees the change.
    threshold = (double) ((h - e.position.y) / h);
    repaint();
}
