#pragma once

#include "ui/Icons.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A non-interactive icon: a path fitted into the bounds (proportions kept, centred) and filled. */
class IconComponent : public juce::Component
{
public:
    IconComponent();

    /** Shows an entry of the icon table (Icons::get) without copying it;
        copies any other path. */
    void setIcon (const juce::Path&);
    const juce::Path& getIcon() const noexcept { return icon.get(); }
    void setColour (juce::Colour);

    void paint (juce::Graphics&) override;

private:
    IconPath icon;
    juce::Colour colour{0xff000000};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconComponent)
};
