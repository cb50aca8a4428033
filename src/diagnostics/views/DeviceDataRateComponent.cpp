#include "diagnostics/views/DeviceDataRateComponent.h"

#include "ui/ZarvinLookAndFeel.h"

namespace
{
constexpr int ringSize = RateIndicator::historySize;

juce::String rateText (float rate)
{
    return juce::String (rate, 1) + "Hz";
}
} // namespace

DeviceDataRateComponent::DeviceDataRateComponent (RateIndicator& source, bool isTall)
    : indicator (source)
    , tall (isTall)
{
    setSize (532, tall ? 324 : 300);
    startTimer (50);
}

DeviceDataRateComponent::~DeviceDataRateComponent()
{
    stopTimer();
}

void DeviceDataRateComponent::resizeExtras (juce::Rectangle<int>) {}

juce::Colour DeviceDataRateComponent::channelColour (int index)
{
    static const juce::Colour colours[] = {juce::Colour (0xff25cfc2), juce::Colour (0xfffc26ad),
                                           juce::Colour (0xff00ff14)};
    return juce::isPositiveAndBelow (index, 3) ? colours[index] : juce::Colours::transparentBlack;
}

void DeviceDataRateComponent::resized()
{
    if (tall)
        resizeExtras ({13, 13, juce::jmax (getWidth() - 26, 0), juce::jmax (juce::jmin (getHeight() - 20, 24) - 6, 0)});
}

void DeviceDataRateComponent::drawRing (juce::Graphics& g, const RateIndicator::History& ring, float fullScale,
                                        juce::Rectangle<int> plot)
{
    const float x0 = (float) plot.getX(), y0 = (float) plot.getY();
    const float h = (float) plot.getHeight();

    if (!(fullScale > 0.0f))
    {
        g.drawLine (x0, y0 + h, x0 + (float) plot.getWidth(), y0 + h, 2.0f);
        return;
    }

    auto value = [&] (int k) { return ring.values[(ring.position + k) % ringSize]; };

    // One path stroked once: the curve's 255 segments, oldest at the left.
    juce::Path curve;
    curve.startNewSubPath (x0, y0 + h - value (0) / fullScale * h);

    for (int k = 1; k < ringSize; ++k)
        curve.lineTo (x0 + 2.0f * (float) k, y0 + h - value (k) / fullScale * h);

    g.strokePath (curve, juce::PathStrokeType (2.0f));
}

void DeviceDataRateComponent::paint (juce::Graphics& g)
{
    const int width = getWidth();
    g.fillAll (findColour (ZarvinLookAndFeel::grey5ColourId));

    juce::Rectangle<int> area (10, 10, juce::jmax (width - 20, 0), juce::jmax (getHeight() - 20, 0));

    if (tall)
    {
        // The settings band: dark enough for the white texts of its boxes and labels.
        g.setColour (findColour (ZarvinLookAndFeel::grey2ColourId));
        g.fillRect (area.removeFromTop (juce::jmin (area.getHeight(), 24)));
    }

    g.setColour (findColour (ZarvinLookAndFeel::grey1ColourId));
    g.fillRect (area);

    const auto axis = area.removeFromBottom (juce::jmin (area.getHeight(), 20));
    const auto band = area.removeFromTop (juce::jmin (area.getHeight(), 30));
    area.removeFromTop (juce::jmin (area.getHeight(), 10));
    const juce::Rectangle<int> plot (10, area.getY(), juce::jmax (width - 20, 0), area.getHeight());

    const auto& total = indicator.getTotalHistory();
    float fullScale = 0.0f;

    for (float v : total.values)
        fullScale = juce::jmax (fullScale, v);

    const int textY = band.getY() + 2;
    const int textHeight = juce::jmax (band.getHeight() - 4, 0);
    int free = juce::jmax (width - 40, 0);
    const auto& names = indicator.getChannelNames();

    for (int i = 0; i < indicator.getNumChannels(); ++i)
    {
        g.setColour (channelColour (i));
        const int cell = juce::jmin (free, 120);
        g.drawText (names[i] + ": " + rateText (indicator.getRate (i)), free - cell + 20, textY, cell, textHeight,
                    juce::Justification::centred, false);
        free -= cell;
        drawRing (g, indicator.getRateHistory (i), fullScale, plot);
    }

    g.setColour (juce::Colour (0xffffa500));
    g.drawText ("Total: " + rateText (indicator.getTotalRate()), 20, textY, juce::jmin (free, 160), textHeight,
                juce::Justification::centredLeft, false);
    drawRing (g, total, fullScale, plot);

    g.setColour (juce::Colours::white);
    int remaining = juce::jmax (width - 40, 0);
    const int cell = (int) ((float) remaining * 0.2f);

    for (auto* label : {"Now", "1 min ago", "2 mins ago", "3 mins ago", "4 mins ago"})
    {
        g.drawText (label, remaining - cell + 20, axis.getY(), cell, axis.getHeight(),
                    juce::Justification::centredRight, false);
        remaining -= cell;
    }
}
