/*
 * Paints a flat background with one icon path on top. The setters store state and ask for a
 * repaint; paintButton later combines that state with the toggle state, taking the colour from
 * getIconColourFor and the target rectangle from getIconArea. The mute and solo variants add no
 * painting of their own: their constructors make a click flip the toggle state and choose the
 * icon, the "on" background and the tooltip.
 */
#include "ui/IconButton.h"

#include "core/HelpText.h"
#include "ui/Icons.h"
#include "ui/ZarvinLookAndFeel.h"

IconButton::IconButton()
    : juce::Button ("IconButton")
{
    setColour (juce::TextButton::buttonColourId, juce::Colour (0x0fffffff));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffa500));
    setTriggeredOnMouseDown (true);
}

void IconButton::setIcon (const juce::Path& newIcon, int newPadding)
{
    icon.set (newIcon);
    padding = newPadding;
    repaint();
}

void IconButton::setIconColour (juce::Colour colour)
{
    iconColour = colour;
    useToggledColour = false;
    useHoverColour = false;
    repaint();
}

void IconButton::setIconColours (juce::Colour normal, juce::Colour toggled)
{
    iconColour = normal;
    toggledIconColour = toggled;
    useToggledColour = true;
    useHoverColour = false;
    repaint();
}

void IconButton::setIconColours (juce::Colour normal, juce::Colour toggled, juce::Colour hover)
{
    iconColour = normal;
    toggledIconColour = toggled;
    hoverIconColour = hover;
    useToggledColour = true;
    useHoverColour = true;
    repaint();
}

void IconButton::setTransparentBackground (bool shouldBeTransparent)
{
    transparentBackground = shouldBeTransparent;
    repaint();
}

juce::Rectangle<float> IconButton::getIconArea (bool isDown) const
{
    // A padding above half the size would give a negative extent, so width and height stop at 0.
    auto area = juce::Rectangle<int> (padding, padding, juce::jmax (0, getWidth() - 2 * padding),
                                      juce::jmax (0, getHeight() - 2 * padding));

    // The casts cut the reduction to whole pixels: a width of 30 loses 1 per side, while a width
    // of 20 loses nothing.
    if (isDown)
        area = area.reduced ((int) ((float) area.getWidth() * 0.04f), (int) ((float) area.getHeight() * 0.04f));

    return area.toFloat();
}

juce::Colour IconButton::getIconColourFor (bool isHighlighted, bool isDown) const
{
    const auto pressedColour = getToggleState() && useToggledColour ? toggledIconColour : iconColour;

    // Pressing wins over hovering, so the hover colour disappears while the button is held down.
    if (isDown || !isHighlighted)
        return pressedColour;

    return useHoverColour ? hoverIconColour : pressedColour.brighter();
}

void IconButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    // Alpha 0 paints nothing, so a transparent button shows no toggle background either and relies
    // on its icon colours.
    if (transparentBackground)
        g.setColour (juce::Colour (0x00ffffff));
    else
        g.setColour (
            findColour (getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));
    g.fillRect (getLocalBounds());

    const auto& path = icon.get();

    if (path.isEmpty())
        return;

    g.setColour (getIconColourFor (isHighlighted, isDown));
    g.fillPath (path, path.getTransformToScaleToFit (getIconArea (isDown), true, juce::Justification::centred));
}

MuteButton::MuteButton()
{
    setClickingTogglesState (true);
    setIcon (Icons::get (Icons::mute), 5);
    setColour (juce::TextButton::buttonOnColourId, findColour (ZarvinLookAndFeel::muteColourId));
    setTooltip (HelpText::getText (60));
}

SoloButton::SoloButton()
{
    setClickingTogglesState (true);
    setIcon (Icons::get (Icons::solo), 5);
    setColour (juce::TextButton::buttonOnColourId, findColour (ZarvinLookAndFeel::soloColourId));
    setTooltip (HelpText::getText (113));
}
