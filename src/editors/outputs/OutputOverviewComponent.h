#pragma once

#include "editors/canvas/NameLabel.h"
#include "ui/IconButton.h"
#include "ui/IconComponent.h"

/** One row showing one output of a mapping output: the icon of its kind, its
    one-line text (or the summary a device hands out for a feedback output)
    and the output's own solo and mute buttons, which write "Solo" and "Mute"
    of the output node. Two kinds of row derive from it: the canvas rows under
    an expanded mapping output node and the rows of the inspector's output
    list. Message thread only. */
class OutputOverviewComponent : public juce::Component,
                                private juce::ValueTree::Listener,
                                public juce::SettableTooltipClient
{
public:
    OutputOverviewComponent (const juce::ValueTree& outputNode, bool sceneViewable);
    ~OutputOverviewComponent() override;

    const juce::ValueTree& getOutputTree() const noexcept { return output; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** What a mouse-down on the row does. */
    virtual void overviewClicked (const juce::MouseEvent&) = 0;

    IconComponent kindIcon;
    MuteButton muteButton;
    SoloButton soloButton;
    NameLabel label;
    std::unique_ptr<juce::Component> deviceOutputEditor;

protected:
    juce::ValueTree output;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    const bool sceneViewable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputOverviewComponent)
};

/** A row under an expanded mapping output node on the canvas, tinted with the
    node's colour. A click announces "Select" on its output node; a right
    click offers "Delete"; Backspace deletes its output. */
class SceneViewableOutputOverviewComponent : public OutputOverviewComponent
{
public:
    explicit SceneViewableOutputOverviewComponent (const juce::ValueTree& outputNode);

    void overviewClicked (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    void removeOutput();
};

/** A row of the inspector's output list: clicks go to the list. */
class InspectorOutputOverviewComponent : public OutputOverviewComponent
{
public:
    explicit InspectorOutputOverviewComponent (const juce::ValueTree& outputNode);

    void overviewClicked (const juce::MouseEvent&) override;
};
