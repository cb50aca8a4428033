#pragma once

#include "ui/Labels.h"
#include "ui/ZarvinTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The small parts the glove health check's pages are made of. Message thread only. */
namespace Healthcheck
{
/** One drawing of the icon table, fitted into the bounds (proportions kept, centred). */
class Icon : public juce::Component
{
public:
    Icon (const juce::Path* path, juce::Colour colour);

    void paint (juce::Graphics& g) override;

private:
    const juce::Path* path;
    juce::Colour colour;
};

/** A swatch of one LED colour; darker (5/7) while the mouse is over it. */
class LEDColourButton : public juce::Button
{
public:
    explicit LEDColourButton (juce::Colour colour);

    juce::Colour getColour() const noexcept { return colour; }

    /** The colour shown while the mouse is over the swatch. */
    static juce::Colour highlighted (juce::Colour colour);

    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

private:
    juce::Colour colour;
};

/** A push button of the pages (clicking does not toggle it). */
struct PushButton : public ZarvinTextButton
{
    explicit PushButton (const juce::String& text);
};

/** A page's title, white and centred. */
struct Title : public BoldLabel
{
    explicit Title (const juce::String& text);
};

/** A page's prompt, white and centred. */
struct Prompt : public RegularLabel
{
    explicit Prompt (const juce::String& text);
};

/** Lays items out top to bottom in a page, each size clipped to the space left; an item
    taller than the space left is centred on that space. */
class Column
{
public:
    Column (int width, int height, int top);

    void gap (int pixels) { y += pixels; }

    /** A row at x of the given size. */
    juce::Rectangle<int> take (int x, int width, int height);

    /** A row of the given size centred horizontally. */
    juce::Rectangle<int> takeCentred (int width, int height);

private:
    int width, height, y;
};

/** Fills a page's background. */
void paintPageBackground (juce::Component& page, juce::Graphics& g);

constexpr float titleFontHeight = 27.0f;
constexpr float promptFontHeight = 16.0f;
} // namespace Healthcheck
