#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The standard text button: toggles on each click, white text, orange when on. */
class ZarvinTextButton : public juce::TextButton
{
public:
    ZarvinTextButton();
};
