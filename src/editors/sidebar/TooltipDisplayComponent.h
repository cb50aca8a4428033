#pragma once

#include "editors/sidebar/SidebarPanelComponentChild.h"

/** The "Info" panel: the tooltips of the whole main window show inside it
    instead of floating over the window. Message thread only. */
class TooltipDisplayComponent : public SidebarPanelComponentChild
{
public:
    TooltipDisplayComponent();

    juce::String getTitle() override { return "Info"; }
    void paint (juce::Graphics&) override;

    juce::TooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }

private:
    juce::TooltipWindow tooltipWindow{this, 300};
};
