#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ColourPalette;

/** One swatch of a ColourPalette: clicking it makes its colour the palette's selection. */
class Swatch : public juce::Component
{
public:
    explicit Swatch (ColourPalette&);

    void setColour (juce::Colour);
    juce::Colour getColour() const noexcept { return colour; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::Colour colour;
    ColourPalette& palette;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Swatch)
};

/** A fixed 8 x 5 grid of label colours (eight greys, then 32 pastel hues) for context menus.
    After the menu returns, owners read selectedColour (transparent black if none was clicked). */
class ColourPalette : public juce::Component
{
public:
    ColourPalette();

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int margin = 3;
    static constexpr int gap = 0;
    static constexpr int swatchSize = 18;
    static constexpr int columns = 8;
    static constexpr int rows = 5;

    juce::Array<juce::Colour> colours;
    juce::OwnedArray<Swatch> swatches;
    juce::Colour selectedColour{0x00000000};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourPalette)
};
