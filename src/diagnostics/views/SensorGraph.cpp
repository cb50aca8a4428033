/*
 * Keeps the latest values in a ring and draws as many of them as the component has pixel columns.
 * addSample() overwrites the oldest slot and asks for a repaint, while paint() and
 * getSamplesOldestFirst() both find their order from writeIndex.
 */
#include "diagnostics/views/SensorGraph.h"

#include "ui/ZarvinLookAndFeel.h"

SensorGraph::SensorGraph (const juce::String& sensorName)
    : name (sensorName)
{
    // Clicks pass through to the parent, which uses a double click to expand the graph.
    setInterceptsMouseClicks (false, false);
}

void SensorGraph::addSample (float value)
{
    samples[writeIndex] = value;
    writeIndex = (writeIndex + 1) % ringSize;
    repaint();
}

std::vector<float> SensorGraph::getSamplesOldestFirst() const
{
    std::vector<float> ordered ((size_t) ringSize);

    for (int j = 0; j < ringSize; ++j)
        ordered[(size_t) j] = samples[(writeIndex + j) % ringSize];

    return ordered;
}

void SensorGraph::paint (juce::Graphics& g)
{
    // Capped so that no value is drawn twice. In the lookup below, adding 2 * ringSize keeps the
    // index positive: with writeIndex 3 and w 500, column 0 reads slot 503.
    const int w = juce::jmin (getWidth(), ringSize);
    const auto h = (float) getHeight();
    g.fillAll (findColour (ZarvinLookAndFeel::grey2ColourId));
    g.setColour (juce::Colours::white);

    // The newest w values: the oldest at x = 0, the newest at x = w - 1.
    const auto valueAt = [this, w] (int i) { return samples[(writeIndex + i - w + 2 * ringSize) % ringSize]; };

    // One stroked path, its storage kept between paints.
    line.clear();

    for (int i = 0; i < w; ++i)
    {
        const auto y = (1.0f - valueAt (i)) * h;
        if (i == 0)
            line.startNewSubPath (0.0f, y);
        else
            line.lineTo ((float) i, y);
    }

    g.strokePath (line, juce::PathStrokeType (2.0f));

    g.setColour (findColour (ZarvinLookAndFeel::grey5ColourId));
    g.drawText (name, 10, 10, 200, 20, juce::Justification::centredLeft, true);
}
