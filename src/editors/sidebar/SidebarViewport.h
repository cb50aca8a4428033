#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The sidebar's scrolling area: wheel scrolling without scroll bars, and a
    shade over the top or bottom edge while content lies beyond it (darker the
    more there is, up to 80 px). Message thread only. */
class SidebarViewport : public juce::Viewport
{
public:
    static constexpr int maximumShade = 80;

    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void paintOverChildren (juce::Graphics&) override;

    bool isTopShadeShown() const noexcept { return topShadeShown; }
    bool isBottomShadeShown() const noexcept { return bottomShadeShown; }

private:
    void updateShades();

    bool topShadeShown = false;
    bool bottomShadeShown = false;
};
