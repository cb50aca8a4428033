#pragma once

#include "ui/ZarvinLookAndFeel.h"

#include <gtest/gtest.h>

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

} // namespace zarvin::test
