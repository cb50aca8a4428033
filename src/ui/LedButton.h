#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A button drawn as a filled ellipse in its buttonColourId, brightened under the mouse. */
class LedButton : public juce::TextButton
{
public:
    LedButton() = default;

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
};
