/*
 * Provides the drawing and layout helpers shared by the health check pages. A page's resized
 * creates a Column and takes rows from it in order; each take or gap moves the column's position
 * down, so the order of calls is the order on screen.
 */
#include "diagnostics/views/HealthcheckWidgets.h"

#include "ui/ZarvinLookAndFeel.h"

namespace Healthcheck
{
// Keeps the pointer without copying the path. Mouse clicks pass through to whatever lies behind.
Icon::Icon (const juce::Path* iconPath, juce::Colour iconColour)
    : path (iconPath)
    , colour (iconColour)
{
    setInterceptsMouseClicks (false, false);
}

void Icon::paint (juce::Graphics& g)
{
    if (path == nullptr || path->isEmpty())
        return;

    g.setColour (colour);
    g.fillPath (*path, path->getTransformToScaleToFit (getLocalBounds().toFloat(), true));
}

//==============================================================================
LEDColourButton::LEDColourButton (juce::Colour swatchColour)
    : juce::Button ("LEDColour")
    , colour (swatchColour)
{
}

// Scales red, green and blue, dropping fractions, and keeps alpha: 255 becomes 182.
juce::Colour LEDColourButton::highlighted (juce::Colour c)
{
    const auto scale = [] (juce::uint8 component) { return (juce::uint8) ((float) component * 0.71428573f); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}

void LEDColourButton::paintButton (juce::Graphics& g, bool isHighlighted, bool)
{
    g.fillAll (isHighlighted ? highlighted (colour) : colour);
}

//==============================================================================
PushButton::PushButton (const juce::String& text)
{
    setButtonText (text);
    setClickingTogglesState (false);
}

Title::Title (const juce::String& text)
{
    setText (text, juce::dontSendNotification);
    setFont (juce::Font (titleFontHeight, juce::Font::bold));
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::textColourId, juce::Colours::white);
}

Prompt::Prompt (const juce::String& text)
{
    setText (text, juce::dontSendNotification);
    setFont (juce::Font (promptFontHeight, juce::Font::bold));
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::textColourId, juce::Colours::white);
}

//==============================================================================
Column::Column (int pageWidth, int pageHeight, int top)
    : width (pageWidth)
    , height (pageHeight)
    , y (top)
{
}

juce::Rectangle<int> Column::take (int x, int itemWidth, int itemHeight)
{
    // Zero once the position has passed the bottom of the page.
    const int spaceLeft = juce::jmax (0, height - y);
    // With 10 px left at y 90, a 30 px item starts at 90 + (10 - 30) / 2 = 80, so it overhangs
    // equally on both sides of the space.
    const int top = itemHeight > spaceLeft ? y + (spaceLeft - itemHeight) / 2 : y;
    // The width is cut at the page's right edge: on a 400 px page, 300 px at x 150 becomes 250. A
    // negative width becomes 0.
    const juce::Rectangle<int> row (x, top, juce::jlimit (0, juce::jmax (0, width - x), itemWidth), itemHeight);
    // Advances by the full item height, even when the row was moved up.
    y += itemHeight;
    return row;
}

juce::Rectangle<int> Column::takeCentred (int itemWidth, int itemHeight)
{
    return take ((width - itemWidth) / 2, itemWidth, itemHeight);
}

void paintPageBackground (juce::Component& page, juce::Graphics& g)
{
    // Looked up through the page, so a colour set on it or its look and feel applies.
    g.fillAll (page.findColour (ZarvinLookAndFeel::grey1ColourId));
}
} // namespace Healthcheck
