/*
 * Keeps the edge shades in step with scrolling. Scroll moves and size changes both lead to
 * updateShades(), which compares the view position with the content's height, stores one flag for
 * each edge and asks for a repaint. paintOverChildren() then works out the depth of each shade
 * afresh from the same positions.
 */
#include "editors/sidebar/SidebarViewport.h"

namespace
{
// Alpha grows in proportion to depth, up to 40 % of full: a depth of 40 gives 51 and the maximum
// of 80 gives 102. Both callers cap the depth at maximumShade.
juce::uint8 shadeAlpha (int depth)
{
    return (juce::uint8) juce::roundToInt ((float) depth / (float) SidebarViewport::maximumShade * 0.4f * 255.0f);
}
} // namespace

void SidebarViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    updateShades();
}

void SidebarViewport::componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized)
{
    // The base class reacts first, since it may move the view position that updateShades() reads.
    juce::Viewport::componentMovedOrResized (component, wasMoved, wasResized);
    updateShades();
}

void SidebarViewport::updateShades()
{
    auto* list = getViewedComponent();
    const auto offset = getViewPositionY();
    const auto visibleHeight = getViewHeight();
    const auto listHeight = list != nullptr ? list->getHeight() : 0;

    const bool top = offset > 0;

    // Up to 80 px the top shade's size and darkness still change with the offset, so an unchanged
    // flag is no reason to skip the repaint.
    if (top != topShadeShown || offset <= maximumShade)
    {
        topShadeShown = top;
        repaint();
    }

    const bool bottom = offset + visibleHeight < listHeight && visibleHeight < listHeight;

    if (bottom != bottomShadeShown)
    {
        bottomShadeShown = bottom;
        repaint();
    }
}

void SidebarViewport::paintOverChildren (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    int topHeight = 0;

    if (topShadeShown)
    {
        const auto depth = juce::jmin (getViewPositionY(), maximumShade);
        topHeight = juce::jmin (getHeight(), depth);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (shadeAlpha (depth)), 0.0f, 0.0f,
                                                 juce::Colours::transparentBlack, 0.0f, (float) topHeight, false));
        g.fillRect (0, 0, getWidth(), topHeight);
    }

    if (bottomShadeShown)
    {
        const auto listHeight = getViewedComponent() != nullptr ? getViewedComponent()->getHeight() : 0;
        const auto depth = juce::jmin (listHeight - (getViewPositionY() + getViewHeight()), maximumShade);
        // The bottom shade gets only the height the top one left, so the two never overlap in a
        // low viewport.
        const auto height = juce::jmin (getHeight() - topHeight, depth);
        const auto top = (float) (getHeight() - height);
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, top,
                                                 juce::Colours::black.withAlpha (shadeAlpha (depth)), 0.0f,
                                                 (float) getHeight(), false));
        g.fillRect (juce::Rectangle<float> (0.0f, top, width, (float) height));
    }
}
