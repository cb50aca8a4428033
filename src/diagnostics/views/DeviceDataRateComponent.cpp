/*
 * Plots the recent packet rates of an indicator's channels and their total on one scale, with
 * current values above and a time axis below. layOut computes the rectangles from the current
 * size, getTexts lists the labels, and paint pairs the leading labels with the matching curves by
 * index. The optional tall form adds a header strip above the same graph.
 */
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
    // At a width of 532 the margins leave 512 pixels, room for the 255 segments of 2 pixels each.
    // The tall form adds exactly the header's 24 pixels, so the plot is 220 high in both.
    setSize (532, tall ? 324 : 300);
    startTimer (50);
}

DeviceDataRateComponent::~DeviceDataRateComponent()
{
    stopTimer();
}

// Does nothing here; resized passes it the header's inner area in the tall form.
void DeviceDataRateComponent::resizeExtras (juce::Rectangle<int>) {}

juce::Colour DeviceDataRateComponent::channelColour (int index)
{
    static const juce::Colour colours[] = {juce::Colour (0xff25cfc2), juce::Colour (0xfffc26ad),
                                           juce::Colour (0xff00ff14)};
    return juce::isPositiveAndBelow (index, 3) ? colours[index] : juce::Colours::transparentBlack;
}

void DeviceDataRateComponent::resized()
{
    // The header from layOut, inset by 3 pixels on each side: 506 by 18 at the default size.
    if (tall)
        resizeExtras ({13, 13, juce::jmax (getWidth() - 26, 0), juce::jmax (juce::jmin (getHeight() - 20, 24) - 6, 0)});
}

// Draws in the colour the caller has set and leaves it unchanged. Points are a fixed 2 pixels
// apart, so a wider component does not stretch the curve.
void DeviceDataRateComponent::drawRing (juce::Graphics& g, const RateIndicator::History& ring, float fullScale,
                                        juce::Rectangle<int> plot)
{
    const float x0 = (float) plot.getX(), y0 = (float) plot.getY();
    const float h = (float) plot.getHeight();

    // A scale of 0, as with an all-zero total history, or NaN would spoil the division, so a flat
    // line at the bottom stands in.
    if (!(fullScale > 0.0f))
    {
        g.drawLine (x0, y0 + h, x0 + (float) plot.getWidth(), y0 + h, 2.0f);
        return;
    }

    // Index 0 is the slot at position, and the modulo wraps the read round the end of the array:
    // with position 250 and 256 slots, k = 10 reads slot 4.
    auto value = [&] (int k) { return ring.values[(ring.position + k) % ringSize]; };

    // One path stroked once: the curve's 255 segments, oldest at the left.
    juce::Path curve;
    curve.startNewSubPath (x0, y0 + h - value (0) / fullScale * h);

    for (int k = 1; k < ringSize; ++k)
        curve.lineTo (x0 + 2.0f * (float) k, y0 + h - value (k) / fullScale * h);

    g.strokePath (curve, juce::PathStrokeType (2.0f));
}

DeviceDataRateComponent::Layout DeviceDataRateComponent::layOut() const
{
    Layout layout;
    const int width = getWidth();
    juce::Rectangle<int> area (10, 10, juce::jmax (width - 20, 0), juce::jmax (getHeight() - 20, 0));

    if (tall)
        layout.header = area.removeFromTop (juce::jmin (area.getHeight(), 24));

    // Stored before the axis is cut off, so the background fill also lies behind the time labels.
    layout.background = area;
    layout.axis = area.removeFromBottom (juce::jmin (area.getHeight(), 20));
    const auto band = area.removeFromTop (juce::jmin (area.getHeight(), 30));
    area.removeFromTop (juce::jmin (area.getHeight(), 10));
    layout.plot = {10, area.getY(), juce::jmax (width - 20, 0), area.getHeight()};
    layout.textY = band.getY() + 2;
    layout.textHeight = juce::jmax (band.getHeight() - 4, 0);
    return layout;
}

juce::Rectangle<int> DeviceDataRateComponent::getPlotArea() const
{
    return layOut().plot;
}

// Only the total's history sets the scale, and the channel lines are drawn against it too, so
// their heights show their share of the total.
float DeviceDataRateComponent::getFullScale() const
{
    float fullScale = 0.0f;

    for (float v : indicator.getTotalHistory().values)
        fullScale = juce::jmax (fullScale, v);

    return fullScale;
}

// The order is a contract with paint: channel i at index i, the total at the channel count, then
// the time labels.
std::vector<GraphText> DeviceDataRateComponent::getTexts() const
{
    const auto layout = layOut();
    std::vector<GraphText> texts;
    int free = juce::jmax (getWidth() - 40, 0);
    const auto& names = indicator.getChannelNames();

    for (int i = 0; i < indicator.getNumChannels(); ++i)
    {
        // Cells fill from the right. At a width of 532, 492 pixels are free: three channels start
        // at x = 392, 272 and 152, and the total gets the remaining 132 instead of 160.
        const int cell = juce::jmin (free, 120);
        texts.push_back ({names[i] + ": " + rateText (indicator.getRate (i)),
                          {free - cell + 20, layout.textY, cell, layout.textHeight},
                          channelColour (i)});
        free -= cell;
    }

    texts.push_back ({"Total: " + rateText (indicator.getTotalRate()),
                      {20, layout.textY, juce::jmin (free, 160), layout.textHeight},
                      juce::Colour (0xffffa500)});

    int remaining = juce::jmax (getWidth() - 40, 0);
    // Five equal cells, rounded down: 492 gives 98 each, with "Now" at x = 414 and the last at 22.
    const int cell = (int) ((float) remaining * 0.2f);

    for (auto* label : {"Now", "1 min ago", "2 mins ago", "3 mins ago", "4 mins ago"})
    {
        texts.push_back (
            {label, {remaining - cell + 20, layout.axis.getY(), cell, layout.axis.getHeight()}, juce::Colours::white});
        remaining -= cell;
    }

    return texts;
}

void DeviceDataRateComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZarvinLookAndFeel::grey5ColourId));
    const auto layout = layOut();

    if (tall)
    {
        // The settings band: dark enough for the white texts of its boxes and labels.
        g.setColour (findColour (ZarvinLookAndFeel::grey2ColourId));
        g.fillRect (layout.header);
    }

    g.setColour (findColour (ZarvinLookAndFeel::grey1ColourId));
    g.fillRect (layout.background);

    // Computed once, so the curves of one repaint share the same scale.
    const auto fullScale = getFullScale();
    const auto texts = getTexts();
    const int numChannels = indicator.getNumChannels();

    // Each channel's label, then its line; the total's; then the time axis.
    for (int i = 0; i < (int) texts.size(); ++i)
    {
        const auto& text = texts[(size_t) i];
        // Serves the label and, for a channel or the total, the curve drawn after it.
        g.setColour (text.colour);
        g.drawText (text.text, text.area,
                    i < numChannels    ? juce::Justification::centred
                    : i == numChannels ? juce::Justification::centredLeft
                                       : juce::Justification::centredRight,
                    false);

        // Time labels have indices above numChannels and so get no curve.
        if (i < numChannels)
            drawRing (g, indicator.getRateHistory (i), fullScale, layout.plot);
        else if (i == numChannels)
            drawRing (g, indicator.getTotalHistory(), fullScale, layout.plot);
    }
}
