/*
 * Draws a palm position as a dot on a square-bottomed map, with a height bar in the space left
 * above it. The three public values are read at paint time, so whoever changes them must also
 * trigger a repaint.
 */
#include "inputdevices/views/HandPositionPanel.h"

#include "core/HelpText.h"

HandPositionPanel::HandPositionPanel()
    : InspectorPanelComponent ("Hand Position")
{
    setTooltip (HelpText::getText (58));
}

juce::Point<float> HandPositionPanel::getDotCentre (juce::Rectangle<int> c) const
{
    const int w = juce::jmax (0, c.getWidth() - 10);
    const int h = juce::jmax (0, c.getHeight() - 10);
    const int s = juce::jmin (w, h);
    // frontToBack is flipped because y grows downwards: 1 puts the dot at the top. In a 100 x 200
    // area at the origin, x runs from 12 to 88 and y from 112 to 188.
    return {(float) (c.getX() + 5 + 7) + leftToRight * (float) juce::jmax (0, w - 14),
            (float) (c.getY() + 5 + h - s + 7) + (1.0f - frontToBack) * (float) juce::jmax (0, s - 14)};
}

void HandPositionPanel::paintContent (juce::Graphics& g, juce::Rectangle<int> c)
{
    const int ax = c.getX() + 5, ay = c.getY() + 5;
    const int w = juce::jmax (0, c.getWidth() - 10);
    const int h = juce::jmax (0, c.getHeight() - 10);
    const int s = juce::jmin (w, h);

    g.setColour (juce::Colour (0xff000000));
    g.fillRoundedRectangle ((float) (ax + 3), (float) (ay + h - s + 3), (float) juce::jmax (0, w - 6),
                            (float) juce::jmax (0, s - 6), 2.0f);

    g.setColour (juce::Colour (0xffffa500));
    const auto dot = getDotCentre (c);
    g.fillEllipse (dot.x - 4.0f, dot.y - 4.0f, 8.0f, 8.0f);

    // The height as a level rising from the bottom of a bar above the map.
    const int u = h - s;
    const int m = juce::jmin (u, 5);
    const int bx = ax + 4, by = ay + m + 3, bw = juce::jmax (0, w - 8), bh = juce::jmax (0, u - m - 6);
    g.setColour (juce::Colour (0xff000000));
    g.fillRect (bx, by, bw, bh);

    g.setColour (juce::Colour (0xffffa500));
    // d is the unfilled part at the top. With bh = 89 and height 0.25 it is 66, leaving 23 px
    // filled.
    const int d = (int) juce::jmin ((float) bh, (1.0f - height) * (float) bh);
    g.fillRect (bx, by + d, bw, bh - d);
}
