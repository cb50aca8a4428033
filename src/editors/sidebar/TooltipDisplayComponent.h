#pragma once

#include "core/ProgramNotices.h"
#include "editors/sidebar/SidebarPanelComponentChild.h"

/** The "Info" panel: the tooltips of the whole main window show inside it
    instead of floating over the window; between tooltips it shows the
    program's lasting notices (ProgramNotices). Message thread only. */
class TooltipDisplayComponent : public SidebarPanelComponentChild
{
public:
    TooltipDisplayComponent();

    juce::String getTitle() override { return "Info"; }
    void paint (juce::Graphics&) override;

    juce::TooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }

    /** The notices on show, as the panel draws them. */
    const juce::StringArray& getNoticeTexts() const noexcept { return noticeTexts; }

private:
    juce::TooltipWindow tooltipWindow{this, 300};
    juce::StringArray noticeTexts;
    ProgramNotices::Follower follower;
};
