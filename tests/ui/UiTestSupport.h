#pragma once

#include "ui/ZarvinLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstring>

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

} // namespace zarvin::test
