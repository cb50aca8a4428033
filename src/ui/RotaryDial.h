#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rotary slider with an editable 40 x 16 text box below it. */
class RotaryDial : public juce::Slider
{
public:
    RotaryDial();
};
