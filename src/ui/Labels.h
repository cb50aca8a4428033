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

/** The editable title of an inspector toolbar: black text, white outline, orange while editing. */
class InspectorToolbarTitle : public juce::Label
{
public:
    InspectorToolbarTitle();
};
