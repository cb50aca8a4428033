#pragma once

#include "ui/Icons.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A flat button showing an icon path, fitted into its bounds less a padding. It triggers on
    mouse down; the icon shrinks by 4 % per side while pressed and brightens under the mouse
    unless a hover colour is given. */
class IconButton : public juce::Button
{
public:
    IconButton();

    /** Shows an entry of the icon table (Icons::get) without copying it;
        copies any other path. */
    void setIcon (const juce::Path& icon, int padding);
    /** One colour for every state (brightened under the mouse). */
    void setIconColour (juce::Colour);
    void setIconColours (juce::Colour normal, juce::Colour toggled);
    void setIconColours (juce::Colour normal, juce::Colour toggled, juce::Colour hover);
    void setTransparentBackground (bool shouldBeTransparent);

    const juce::Path& getIcon() const noexcept { return icon.get(); }
    int getPadding() const noexcept { return padding; }

    /** The area the icon is fitted into in the given state. */
    juce::Rectangle<float> getIconArea (bool isDown) const;
    /** The icon colour in the given state. */
    juce::Colour getIconColourFor (bool isHighlighted, bool isDown) const;

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

private:
    IconPath icon;
    int padding = 0;
    bool transparentBackground = false;
    juce::Colour iconColour{0xff000000}, toggledIconColour{0xff000000}, hoverIconColour{0xff000000};
    bool useToggledColour = false, useHoverColour = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

/** Mute toggle: icon entry 0, red when on. */
class MuteButton : public IconButton
{
public:
    MuteButton();
};

/** Solo toggle: icon entry 1, orange when on. */
class SoloButton : public IconButton
{
public:
    SoloButton();
};
