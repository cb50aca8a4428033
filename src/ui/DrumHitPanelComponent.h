#pragma once

#include "ui/PropertiesPanelComponent.h"

#include <array>

/** "Drum Hits": up to three indicators that light when a movement fires and fade out (hit 0 drum
    hit, 1 wrist flick, 2 slap). Other threads light one with postCommandMessage (n). */
class DrumHitPanelComponent : public InspectorPanelComponent, private juce::MultiTimer
{
public:
    DrumHitPanelComponent (bool show0, bool show1, bool show2, bool show3);
    ~DrumHitPanelComponent() override;

    void showHit0() { showHit (0); }
    void showHit1() { showHit (1); }
    void showHit2() { showHit (2); }
    void showHit3() { showHit (3); }

    void setUseAlternateIcons() { useAlternateIcons = true; }

    float getHitLevel (int hit) const { return juce::isPositiveAndBelow (hit, 4) ? hitLevels[hit] : 0.0f; }
    bool isFading (int hit) const { return isTimerRunning (hit); }

    void handleCommandMessage (int commandId) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    void paintContent (juce::Graphics&, juce::Rectangle<int> contentArea) override;
    void resizeContent (juce::Rectangle<int>) override {}
    int getPanelWidth() override { return 100; }

    /** Where a shown indicator's icon goes in the content area, the drum hit and the slap with
        their level bars below: all shown indicators fit the area, smaller when it is short.
        Empty for an indicator not shown. */
    juce::Rectangle<int> getIconArea (juce::Rectangle<int> contentArea, int hit) const;

    /** The fade step, normally run by the hit's 50 ms timer. */
    void timerCallback (int timerId) override;

private:
    void showHit (int hit);
    struct Place
    {
        juce::Rectangle<int> icon, bar;
    };

    int getIconIndex (int hit) const;
    /** How far the wrist flick's gauge reaches above or below its icon. */
    int getGaugeInset (bool below) const;
    std::array<Place, 3> layOutIndicators (juce::Rectangle<int> contentArea) const;
    void paintIndicator (juce::Graphics&, const Place& place, int hit, bool asGauge, int areaWidth);

    float hitLevels[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool indicatorShown[4];
    bool useAlternateIcons = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumHitPanelComponent)
};
