#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Stands in an area of the main component until the area's view exists:
    the area's name and, once told one, the current arrangement's name and
    its scenes, which it follows. Message thread only. */
class AreaPlaceholderComponent final : public juce::Component, private juce::ValueTree::Listener
{
public:
    explicit AreaPlaceholderComponent (const juce::String& areaName);
    ~AreaPlaceholderComponent() override;

    void setArrangement (const juce::ValueTree& arrangementNode);
    const juce::ValueTree& getArrangement() const noexcept { return arrangement; }

    /** The lines it shows under the area's name. */
    juce::StringArray getLines() const;

    void paint (juce::Graphics&) override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { repaint(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { repaint(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { repaint(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { repaint(); }

    juce::ValueTree arrangement;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AreaPlaceholderComponent)
};
