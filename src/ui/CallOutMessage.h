#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Explains a refused entry in a call-out bubble pointing at the component: a white, centred line
    in the plain 12 font, 1.2 times as wide as its text and 20 high, shown asynchronously. The
    call-out owns the label and closes when the user clicks elsewhere. */
void showCallOutMessage (juce::Component& target, const juce::String& text);

/** The label showCallOutMessage puts into the bubble. */
std::unique_ptr<juce::Label> createCallOutMessageLabel (const juce::String& text);
