/*
 * Draws the recorded values of a movement mapping with its threshold line and newest value, and
 * turns a vertical drag into a new threshold. Drawing and dragging use the same scale in opposite
 * directions, so they must change together.
 */
#include "editors/inputs/MappingInputSignalGraph.h"

#include "core/ModelIds.h"
#include "model/SignalHistory.h"
#include "ui/ZarvinLookAndFeel.h"

MappingInputSignalGraph::MappingInputSignalGraph (const juce::ValueTree& node)
    : InputSignalGraph (&SignalHistory::getInstance())
    , mappingInput (node)
{
}

void MappingInputSignalGraph::drawGraph (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    drawGraphInRange (g, (float) (double) mappingInput[ModelIds::OutputMin],
                      (float) (double) mappingInput[ModelIds::OutputMax]);

    if ((bool) mappingInput[ModelIds::MovementThresholdEnabled])
    {
        // The threshold is a fraction of the height counted from the bottom, independent of the
        // output range: 0.25 in a graph 100 high puts the line at y = 75.
        const auto y = (float) h * (1.0f - (float) (double) mappingInput[ModelIds::MovementThreshold]);
        g.setColour (juce::Colour (0xffffa500));
        g.drawLine (0.0f, y, (float) w, y, 2.0f);
    }

    const int innerW = juce::jmax (w - 10, 0), innerH = juce::jmax (h - 10, 0);
    const int textH = juce::jmin (innerH, 12);
    g.setColour (findColour (ZarvinLookAndFeel::grey4ColourId));
    g.setFont (12.0f);
    g.drawText (juce::String (getLatestValue(), 1), 5, innerH - textH + 5, innerW, textH,
                juce::Justification::centredRight, true);
}

void MappingInputSignalGraph::mouseDrag (const juce::MouseEvent& e)
{
    // The height check also protects the division below from zero.
    if (!(bool) mappingInput[ModelIds::MovementThresholdEnabled] || getHeight() <= 0)
        return;

    // A drag above or below the graph ends at the top or bottom edge.
    const auto h = (double) getHeight();
    // At height 100, a drag to y = 30 stores 0.7.
    mappingInput.setProperty (ModelIds::MovementThreshold, juce::jlimit (0.0, 1.0, (h - e.position.y) / h), nullptr);
    repaint();
}
