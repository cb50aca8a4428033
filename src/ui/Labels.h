#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The fixed (not editable) labels of the widget set, each configured once with a palette font
    and colour. Owners set text, justification and bounds through juce::Label. */
class PanelLabel : public juce::Label
{
public:
    PanelLabel();
};

class RegularLabel : public juce::Label
{
public:
    RegularLabel();
};

/** The editable text cell of a table: white text, edited on a single click,
    kept when the focus leaves, bound to the value (written without undo when
    the value is a tree property's). The caller owns it. */
RegularLabel* createTableCellLabel (const juce::Value& value);

class BoldLabel : public juce::Label
{
public:
    BoldLabel();
};

class LightLabel : public juce::Label
{
public:
    LightLabel();
};

class ThinLabel : public juce::Label
{
public:
    ThinLabel();
};

/** A one-line label drawn in its largest font when the text fits its width, and in a smaller
    one when it does not, rather than broken between lines or cut short. */
class FittedLabel : public juce::Label
{
public:
    /** The font and the size the text is drawn at when it fits. */
    void setLargestFont (const juce::Font& font);

    void resized() override;

protected:
    void textWasChanged() override;

private:
    void fitFont();

    juce::Font largestFont;
};

/** The editable title of an inspector toolbar: black text, white outline, orange while editing. */
class InspectorToolbarTitle : public juce::Label
{
public:
    InspectorToolbarTitle();
};
