/*
 * Draws the ring buffer of a SignalHistory as a smoothed line on each paint. paint() calls the
 * virtual drawGraph(), which chooses a value range and passes it to drawGraphInRange(). The
 * history pointer is read without a null check, so it must be valid before the first paint.
 */
#include "diagnostics/views/InputSignalGraph.h"

#include "ui/ZarvinLookAndFeel.h"

InputSignalGraph::InputSignalGraph (const SignalHistory* historyToShow)
    : history (historyToShow)
{
}

InputSignalGraph::~InputSignalGraph()
{
    stopTimer();
}

void InputSignalGraph::drawGraph (juce::Graphics& g)
{
    drawGraphInRange (g, 0.0f, 1.0f);
}

float InputSignalGraph::getLatestValue() const noexcept
{
    constexpr int size = SignalHistory::size;
    // The write index is one past the newest sample. Adding size - 1 instead of subtracting 1
    // keeps the operand from going negative: at index 0 the slot read is size - 1.
    return history->getValue ((history->getWriteIndex() + size - 1) % size);
}

void InputSignalGraph::drawGraphInRange (juce::Graphics& g, float a, float b)
{
    g.fillAll (findColour (ZarvinLookAndFeel::blackTintColourId));

    constexpr int size = SignalHistory::size;
    const auto w = getWidth();
    const auto h = (float) getHeight();
    const auto lo = juce::jmin (a, b);
    auto range = juce::jmax (a, b) - lo;
    if (range == 0.0f)
        range = 1.0f;

    const auto start = history->getWriteIndex();
    const auto sample = [&] (int k) { return history->getValue ((start + k) % size); };
    // Screen y grows downwards, so the value is flipped: with lo 0, range 1 and h 100, a value of
    // 0.25 lands at y = 75. Values outside the range are held at the edges.
    const auto toY = [&] (float v) { return juce::jlimit (0.0f, h, h - (v - lo) / range * h); };

    // Each column's point is the mean of the interpolated sample and the
    // previous point: a first-order smoothing that keeps steps from drawing
    // as vertical edges.
    auto previous = sample (0);
    juce::Path line;
    for (int i = 0; i < w - 1; ++i)
    {
        const auto position = (float) i / (float) w * (float) size;
        const auto k = (int) position;
        const auto fraction = position - (float) k;
        const auto interpolated = sample (k) * (1.0f - fraction) + fraction * sample (k + 1);
        const auto plotted = (interpolated + previous) * 0.5f;
        line.addLineSegment ({(float) i, toY (previous), (float) (i + 1), toY (plotted)}, 2.0f);
        previous = plotted;
    }

    g.setColour (juce::Colours::white);
    g.fillPath (line);
}
