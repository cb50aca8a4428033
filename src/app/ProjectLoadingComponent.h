#pragma once

#include "core/LoadProgress.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What the main window shows while a project loads: the project's name and a
    bar that fills as the load goes on. The load keeps the message loop from
    running, so each report of progress is painted at once (at most one paint
    every `paintIntervalMs`). Message thread only. */
class ProjectLoadingComponent final : public juce::Component, public LoadProgress::Listener
{
public:
    static constexpr int paintIntervalMs = 40;

    explicit ProjectLoadingComponent (const juce::String& projectName);

    double getShownFraction() const noexcept { return shownFraction; }
    juce::String getText() const;
    /** The bar's outline, for tests. */
    juce::Rectangle<int> getBarArea() const;

    void loadProgressed (double fraction) override;
    void paint (juce::Graphics&) override;

private:
    const juce::String projectName;
    double fraction = 0.0, shownFraction = 0.0;
    juce::uint32 lastPaint = 0;

    JUCE_DECLARE_NON_COPYABLE (ProjectLoadingComponent)
};
