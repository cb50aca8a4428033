#pragma once

#include "ui/ZarvinLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace zarvin::test
{

/** Installs a fresh ZarvinLookAndFeel as the default for the lifetime of a test. */
struct ScopedZarvinLookAndFeel
{
    ScopedZarvinLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~ScopedZarvinLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    ZarvinLookAndFeel lookAndFeel;
};

/** A test fixture with the look and feel installed. */
class ZarvinLookAndFeelTest : public ::testing::Test
{
protected:
    ScopedZarvinLookAndFeel scoped;
};

/** Paints a component (and its children) into an opaque-free ARGB image of its size. */
inline juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** Paints with a drawing function into a transparent image of the given size. */
template <typename Paint>
juce::Image renderWith (int width, int height, Paint&& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

/** Whether two pictures differ in size or in any pixel: how a live view is seen to move between frames. */
inline bool imagesDiffer (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return true;

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    const size_t rowBytes = (size_t) (a.getWidth() * first.pixelStride);

    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (first.getLinePointer (y), second.getLinePointer (y), rowBytes) != 0)
            return true;

    return false;
}

/** The contrast ratio of two opaque colours as WCAG 2 measures it: 1 for the same colour, 21 for
    black on white; 4.5 is the least for small text. */
inline double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto channel = [] (juce::uint8 v)
        {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** How well text drawn in an area of a picture reads: the contrast between the area's most common
    colour (the background) and the pixel that stands out most from it (a text stroke's core). */
inline double textContrastIn (const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    if (counts.empty())
        return 1.0;

    const auto background = juce::Colour (
        std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; })->first);
    double best = 1.0;

    for (const auto& entry : counts)
        best = std::max (best, contrastRatio (background, juce::Colour (entry.first)));

    return best;
}

/** Whether a label's text fits on one line inside its borders in the font it is drawn with (as
    juce::Graphics::drawFittedText sees it: a line as wide as the space is broken). */
inline bool textFitsOnOneLine (juce::Label& label)
{
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    const auto font = label.getLookAndFeel().getLabelFont (label);
    return font.getStringWidthFloat (label.getText()) < (float) area.getWidth() &&
           font.getHeight() <= (float) area.getHeight();
}

} // namespace zarvin::test
