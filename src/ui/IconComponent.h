#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A non-interactive icon: a path fitted into the bounds (proportions kept, centred) and filled. */
class IconComponent : public juce::Component
{
public:
    IconComponent();

    /** Copies the path. */
    void setIcon (const juce::Path&);
    const juce::Path& getIcon() const noexcept { return icon; }
    void setColour (juce::Colour);

    void paint (juce::Graphics&) override;

private:
    juce::Path icon;
    juce::Colour colour{0xff000000};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconComponent)
};
