#pragma once

#include "devices/RateIndicator.h"
#include "diagnostics/views/GraphText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The recent data rate of a device: a line per rate channel and one for the
    total over the last 256 seconds, labels with the current rates and a time
    axis. The tall form leaves a header strip for a subclass's controls
    (resizeExtras). Repaints 20 times a second. Message thread only; the
    indicator must outlive it. */
class DeviceDataRateComponent : public juce::Component, private juce::Timer
{
public:
    DeviceDataRateComponent (RateIndicator& indicator, bool tall);
    ~DeviceDataRateComponent() override;

    /** Lays out a subclass's controls in the header strip; nothing here. */
    virtual void resizeExtras (juce::Rectangle<int> area);

    /** Channel i's colour; transparent from index 3. */
    static juce::Colour channelColour (int index);

    /** The texts as painted now, in order: each channel's rate, the total, then
        the time axis from "Now" leftwards. */
    std::vector<GraphText> getTexts() const;
    /** Where the lines are drawn. */
    juce::Rectangle<int> getPlotArea() const;
    /** The rate at the top of the plot: the highest total of the last 256 seconds. */
    float getFullScale() const;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    RateIndicator& indicator;
    const bool tall;

private:
    struct Layout
    {
        juce::Rectangle<int> header, background, plot;
        int textY = 0, textHeight = 0;
        juce::Rectangle<int> axis;
    };

    Layout layOut() const;
    void timerCallback() override { repaint(); }
    static void drawRing (juce::Graphics&, const RateIndicator::History& ring, float fullScale,
                          juce::Rectangle<int> plot);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceDataRateComponent)
};
