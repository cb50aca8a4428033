/*
 * Draws a bendable curve with a live dot on it and lets the mouse bend it. Drawing and dragging
 * meet in warpValue, which is bound to the mapping's tree: a drag turns a position into a warp,
 * and paint turns the warp back into the control point. The two conversions are inverses and must
 * be changed together.
 */
#include "editors/inputs/WarpFactorComponent.h"

#include "core/ModelIds.h"
#include "model/MappingInput.h"
#include "ui/ZarvinLookAndFeel.h"

#include <cmath>

WarpFactorComponent::WarpFactorComponent (const juce::ValueTree& mappingInput)
{
    // getPropertyAsValue is not const, so a copy is made; copies of a ValueTree share one node, so
    // the value is still bound to the mapping itself.
    warpValue.referTo (juce::ValueTree (mappingInput).getPropertyAsValue (ModelIds::WarpFactor, nullptr));
}

void WarpFactorComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (findColour (ZarvinLookAndFeel::blackTintColourId));

    const auto warp = (float) (double) warpValue.getValue();
    const float f = (warp + 1.0f) / 2.0f;
    juce::Path curve;
    curve.startNewSubPath (0.0f, h);
    curve.quadraticTo (w * f, h * f, w, 0.0f);

    g.setColour (juce::Colour (0xffffa500));
    g.strokePath (curve, juce::PathStrokeType (2.0f));

    // The live value is the device's (not a number from a broken sender sits at the start).
    auto fraction = currentMappingInputMovement.load();
    fraction = std::isfinite (fraction) ? juce::jmax (fraction, 0.0f) : 0.0f;
    const auto point =
        fraction >= 1.0f ? juce::Point<float> (w, 0.0f) : curve.getPointAlongPath (fraction * curve.getLength());
    g.setColour (juce::Colour (0xffffffff));
    g.fillEllipse (point.x - 3.0f, point.y - 3.0f, 6.0f, 6.0f);
}

void WarpFactorComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
    {
        warpValue = 0.0;
        repaint();
    }
}

double WarpFactorComponent::warpForPosition (juce::Point<float> p, float w, float h)
{
    const juce::Line<float> diagonal (0.0f, 0.0f, w, h);
    const auto q = diagonal.findNearestPointTo (p);
    const float half = std::sqrt (w * w + h * h) / 2.0f;

    // An area without size would lead to a division by zero below.
    if (half <= 0.0f)
        return 0.0;

    double warp;

    // Both branches equal (distance of q from the origin) / half - 1. In a 100 x 100 area half is
    // about 70.7; a drag to (25, 25) has distance 35.4 and gives -0.5, which paint turns into f =
    // 0.25 and the control point (25, 25).
    if (w != 0.0f && p.y < h - p.x * h / w)
        warp = -(1.0 - q.getDistanceFromOrigin() / half);
    else
        warp = 1.0 - q.getDistanceFrom ({w, h}) / half;

    return juce::jlimit (-1.0, 1.0, warp);
}

void WarpFactorComponent::mouseDrag (const juce::MouseEvent& e)
{
    warpValue = warpForPosition (e.position, (float) getWidth(), (float) getHeight());
    repaint();
}
