#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A label that edits on a single click, in the strong font, in a dark (default), light or
    header colour style. */
class TextBox : public juce::Label
{
public:
    TextBox();

    void setDarkStyle();
    /** For boxes on light panels. */
    void setLightStyle();
    /** For name boxes in light inspector headers. */
    void setHeaderStyle();

    /** The text to display; the label's text unless a subclass shows something else. */
    virtual juce::String getEditableText();

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextBox)
};
